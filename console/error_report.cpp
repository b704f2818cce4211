#include "console/error_report.h"

#include <cstdio>
#include <map>

#include "console/alert.h"
#include "console/console.h"
#include "console/field_entry.h"
#include "core/error_log.h"
#include "core/runtime.h"
#include "platform/env.h"

namespace skelbo2::console {
namespace {

constexpr const char* kLogName = "error.log";
constexpr int kLogWidth = 79;

struct ErrorReportState {
  std::string program_path;
  std::vector<Place> places;  // outermost first
};

ErrorReportState& ReportState() { return core::rt().Get<ErrorReportState>(); }

std::string ModuleOf(const char* file) {
  std::string_view path(file);
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  return std::string(path);
}

std::string OnOff(bool on) { return on ? "On" : "Off"; }

// A setting that a layer owns and registered for the log; fallback when none did.
std::string LayerSetting(const std::string& name, const char* fallback) {
  const auto& settings = core::ErrorLogAdditions().settings;
  auto it = settings.find(name);
  return it == settings.end() ? fallback : it->second();
}

std::string Two(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The program-wide settings as they are when the error is reported. Those
// that a module consults are asked of it; the others are fixed for the whole
// run (set once at start, never changed, consulted by nobody) and written as
// the constants they are: tables open shared, soft seek, four-digit years,
// the break key and the bell off. This program never switches an alternate
// file or another device on.
std::vector<std::pair<std::string, std::string>> SettingsLines() {
  const EntrySettings& entry = Entry();
  return {
      {"Exact", "Off"},
      {"Fixed", "Off"},
      {"Decimals", "2"},
      {"Date Format", "dd.mm.yyyy"},
      {"Epoch", "1900"},
      {"Path", ""},
      {"Default", ""},
      {"Exclusive", "Off"},
      {"SoftSeek", "On"},
      {"Unique", "Off"},
      // The table engine's switch; on unless the engine says otherwise.
      {"Deleted", LayerSetting("Deleted", "On")},
      {"Cancel", "Off"},
      {"Debug", "Off"},
      {"Color", GetColour()},
      {"Cursor", std::to_string(CursorShape())},
      {"Console", OnOff(ConsoleOutput())},
      {"Alternate", "Off"},
      {"Alternate file", ""},
      {"Device", "SCREEN"},
      {"Bell", "Off"},
      {"Confirm", OnOff(entry.confirm)},
      {"Escape", "On"},
      {"Insert", OnOff(entry.insert)},
      {"Intensity", "On"},
      {"Scoreboard", OnOff(entry.scoreboard)},
      {"Delimiters", "Off"},
      {"Delimchars", "::"},
      {"Wrap", OnOff(entry.wrap)},
      {"Message", "0"},
      {"MCenter", "Off"},
      // Which build wrote the log, for whoever reads it after the fact.
      {"Version", SKELBO2_VERSION},
  };
}

std::vector<std::string> ScreenNow() {
  std::vector<std::string> rows;
  for (int r = 0; r <= kLastRow; ++r) {
    std::string row;
    for (int c = 0; c <= kLastCol; ++c) row += static_cast<char>(CharAt(r, c));
    rows.push_back(row);
  }
  return rows;
}

std::string ArgumentsText(const std::vector<core::Value>& args) {
  std::string list;
  for (size_t i = 0; i < args.size(); ++i) {
    list += " [" + std::to_string(i + 1) + "] = Type: " + args[i].type_letter();
    if (!args[i].is_nil()) list += " Val: " + args[i].ToDisplay();
  }
  return list;
}

// The report on the console, error.log, exit code 1: the end of the program.
[[noreturn]] void Quit(const core::ErrorRecord& error, const std::string& message,
                       const std::vector<std::string>& screen) {
  std::string text = message;
  std::string dos = DosErrorLine(error);
  if (!dos.empty()) text += " " + dos;
  SetConsoleOutput(true);
  NewLineOut(text);
  NewLineOut();
  std::vector<Place> chain = CallChain();
  if (chain.empty()) {
    NewLineOut("Error at ...: (no marked place)");
  } else {
    NewLineOut("Error at ...: " + chain[0].Text());
    for (size_t i = 1; i < chain.size(); ++i) NewLineOut("Called from : " + chain[i].Text());
  }
  // A log that cannot be written (a folder or a pipe in its place, a full
  // disk) is said on the terminal after the end, where it stays readable.
  std::string note;
  if (const platform::Status logged = WriteErrorLog(error, screen); !logged)
    note = std::string(kLogName) + " could not be written (DOS Error " + std::to_string(logged.error()) + ")";
  core::rt().set_exit_code(1);
  NewLineOut();
  Refresh();
  throw core::ProgramExit{1, 0, note};
}

}  // namespace

// --- Message building ------------------------------------------------------------

std::string ErrorMessage(const core::ErrorRecord& e) {
  std::string m = e.severity > core::Severity::kWarning ? "Error" : "Warning";
  m += " ";
  m += e.subsystem.empty() ? "???" : e.subsystem;
  m += e.subcode != 0 ? "/" + std::to_string(e.subcode) : "/???";
  if (!e.description.empty()) m += "  " + e.description;
  if (!e.file_name.empty()) {
    m += ": " + e.file_name;
  } else if (!e.operation.empty()) {
    m += ": " + e.operation;
  }
  if (e.arguments) m += " Arguments: (" + ArgumentsText(*e.arguments) + ")";
  return m;
}

std::string DosErrorLine(const core::ErrorRecord& e) {
  return e.os_code != 0 ? "(DOS Error " + std::to_string(e.os_code) + ")" : std::string();
}

std::vector<std::string> ErrorChoices(const core::ErrorRecord& e) {
  std::vector<std::string> choices = {"Quit"};
  if (e.can_retry) choices.push_back("Retry");
  if (e.can_default) choices.push_back("Default");
  return choices;
}

// --- The handler -------------------------------------------------------------------

std::optional<core::ErrorAnswer> SilentAnswer(const core::ErrorRecord& e) {
  if (e.gen_code == core::gen::kDivisionByZero) return core::ErrorAnswer::kDefault;
  // The network-error flag these kinds stand for is the table engine's: its
  // own error path sets it when the answer is "Default".
  if (e.gen_code == core::gen::kOpen && e.os_code == platform::dos::kSharingViolation &&
      e.can_default)
    return core::ErrorAnswer::kDefault;
  if (e.gen_code == core::gen::kAppendLock && e.can_default) return core::ErrorAnswer::kDefault;
  return std::nullopt;
}

void QuitAfterError(const core::ErrorRecord& e) { Quit(e, ErrorMessage(e), ScreenNow()); }

core::ErrorAnswer HandleError(const core::ErrorRecord& e) {
  if (auto silent = SilentAnswer(e)) return *silent;

  std::vector<std::string> screen = ScreenNow();
  std::string message = ErrorMessage(e);
  std::string dos = DosErrorLine(e);
  std::string alert_text = dos.empty() ? message : message + ";" + dos;
  std::vector<std::string> choices = ErrorChoices(e);
  int choice = 0;
  while (choice == 0) choice = Alert(alert_text, choices);
  const std::string& chosen = choices[static_cast<size_t>(choice) - 1];
  if (chosen == "Retry") return core::ErrorAnswer::kRetry;
  if (chosen == "Default") return core::ErrorAnswer::kDefault;
  Quit(e, message, screen);
}

void InstallErrorReport(std::string program_path) {
  ReportState().program_path = std::move(program_path);
  core::rt().set_error_handler(HandleError);
}

// --- Places ----------------------------------------------------------------------------

std::string Place::Text() const {
  return function + "(" + std::to_string(line) + ") in Module: " + module;
}

CallPlace::CallPlace(std::string_view function, std::source_location where) {
  ReportState().places.push_back(
      Place{std::string(function), ModuleOf(where.file_name()), static_cast<int>(where.line())});
}

CallPlace::~CallPlace() { ReportState().places.pop_back(); }

std::vector<Place> CallChain() {
  const auto& places = ReportState().places;
  return std::vector<Place>(places.rbegin(), places.rend());
}

// --- error.log -----------------------------------------------------------------------

void AddErrorLogSection(std::string title, std::function<std::vector<std::string>()> lines) {
  core::AddErrorLogSection(std::move(title), std::move(lines));
}

platform::Status WriteErrorLog(const core::ErrorRecord& e, const std::vector<std::string>& screen) {
  std::vector<std::string> out;
  const std::string title = " Error log file ";
  size_t left = (kLogWidth - title.size()) / 2;
  out.push_back(std::string(left, '*') + title + std::string(kLogWidth - left - title.size(), '*'));
  out.push_back("");
  platform::LocalTime t = core::rt().env().Now();
  out.push_back("Date...............: " + Two(t.day) + "." + Two(t.month) + "." +
                std::to_string(t.year));
  out.push_back("Time...............: " + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second));
  out.push_back("Application name...: " + ReportState().program_path);
  out.push_back("");
  out.push_back("Settings:");
  for (const auto& [name, value] : SettingsLines()) out.push_back("   " + Padded(name, 18) + ": " + value);
  for (const auto& [title_text, lines] : core::ErrorLogAdditions().sections) {
    out.push_back("");
    out.push_back(title_text + ":");
    for (const auto& line : lines()) out.push_back("   " + line);
  }
  out.push_back("");
  out.push_back("Error:");
  out.push_back("   Subsystem.........: " + (e.subsystem.empty() ? std::string("???") : e.subsystem));
  out.push_back("   Subcode...........: " + std::to_string(e.subcode));
  out.push_back("   Can default.......: " + std::string(e.can_default ? ".T." : ".F."));
  out.push_back("   Description.......: " + e.description);
  out.push_back("   Operation.........: " + e.operation);
  out.push_back("   Arguments.........: " + (e.arguments ? ArgumentsText(*e.arguments) : std::string()));
  out.push_back("   File name.........: " + e.file_name);
  // Where the name led on this machine, when the name mapping changed it: an
  // administrator can see which folder (a drive's, say) is missing.
  if (!e.file_name.empty()) {
    std::string host = core::rt().env().MapName(e.file_name);
    if (host != e.file_name) out.push_back("   Host path.........: " + host);
  }
  out.push_back("   DOS error.........: " + std::to_string(e.os_code));
  out.push_back("");
  out.push_back("Trace through:");
  for (const Place& p : CallChain()) {
    out.push_back(Padded(p.function, 21) + " : " + std::to_string(p.line) + " in Module: " + p.module);
  }
  out.push_back("");
  out.push_back("Video screen dump:");
  std::string frame = "+" + std::string(platform::kScreenCols, '-') + "+";
  out.push_back(frame);
  for (const auto& row : screen) out.push_back("|" + row + "|");
  out.push_back(frame);

  std::string bytes;
  for (const auto& line : out) bytes += line + "\r\n";
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kShared;
  opts.disposition = platform::Disposition::kCreateAlways;
  auto file = core::rt().env().Open(kLogName, opts);
  if (!file.ok()) return file.status();
  return (*file)->WriteAt(0, bytes);
}

}  // namespace skelbo2::console
