/*
 * Maps setting names to file keys and search rules, and reads or stores them in "vat.ini" through
 * the IniFile that Config holds. FindSetting scans the fixed table, and CheckName turns an unknown
 * name into a program stop. ReadValue and SaveValue both go through CheckName before they touch
 * the file. Each GetCfgValue call builds a new Config, so every lookup reloads the file, while
 * edits made through SaveValue or DeleteSection stay in memory until Commit rewrites it.
 */
#include "print/config.h"

#include <array>

#include "console/console.h"
#include "core/runtime.h"

namespace skelbo2::print {
namespace {

using enum SearchRule;
using enum SettingKind;

// FindSetting scans this table in order and returns the first row whose name matches. ELTRONNAME
// and ELTRONTYPE point at the same keys as PRINTERNAME and PRINTERTYPE, so both pairs read the
// same values.
constexpr std::array<Setting, 13> kSettings = {{
    {"", "", kSystemOnly, kText},
    {"TERMINAL_MODE", "Mode", kSystemOnly, kText},
    {"PRINTERNAME", "PrinterName", kOwnThenSystem, kText},
    {"PRINTERTYPE", "PrinterType", kOwnThenSystem, kText},
    {"ELTRONNAME", "PrinterName", kOwnThenSystem, kText},
    {"ELTRONTYPE", "PrinterType", kOwnThenSystem, kText},
    {"DF_IPPORT", "DF_IpPort", kOwnThenSystem, kText},
    {"DF_IPADDR", "DF_IpAddr", kOwnThenSystem, kText},
    {"SERPROXY_MODE", "SerProxy", kOwnThenSystem, kText},
    {"COM1_PORT", "Com1IpPort", kOwnThenSystem, kNumber},
    {"COM1_ADDR", "Com1IpAddr", kOwnThenSystem, kText},
    {"COM2_PORT", "Com2IpPort", kOwnThenSystem, kNumber},
    {"COM2_ADDR", "Com2IpAddr", kOwnThenSystem, kText},
}};

constexpr std::string_view kFileName = "vat.ini";

// Absent, empty or only blanks: the station has no value of its own.
bool NoOwnValue(const core::Value& v) {
  // A nil value counts as absent. Text made only of spaces, such as "   ", makes find_first_not_of
  // return npos, so it counts as no value either. Text with inner blanks, such as " x ", is kept
  // as it is.
  return v.is_nil() || v.text().find_first_not_of(' ') == std::string::npos;
}

// A setting name the table does not know is a caller's mistake that a tester
// must see: say so on the console, wait for a key and end the program.
// Ending unwinds to main, which closes every table on the way.
[[noreturn]] void StopForUnknownSetting(std::string_view name) {
  // Output is forced onto the console because it may be switched off during report capture, and
  // the tester must see the message.
  console::SetConsoleOutput(true);
  console::NewLineOut("==============================");
  console::NewLineOut("Testerze sprawdz parametr  " + std::string(name));
  console::NewLineOut();
  console::ReadKey(0);
  throw core::ProgramExit{0};
}

}  // namespace

const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : kSettings)
    if (s.name == name) return &s;
  return nullptr;
}

// ini_file_ is built from file_name_, which only works because file_name_ is declared before it in
// the class. A missing file is created empty.
Config::Config() : file_name_(kFileName), ini_file_(*IniFile::New(file_name_)) {}

const Setting& Config::CheckName(std::string_view name) const {
  const Setting* s = FindSetting(name);
  if (!s) StopForUnknownSetting(name);
  return *s;
}

core::Value Config::ReadValue(std::string_view section, std::string_view name) {
  const Setting& s = CheckName(name);
  core::Value v;
  // For kSystemOnly rows v stays nil, so the check below sends the lookup to System. For
  // kOwnThenSystem rows the caller's section is tried first.
  if (s.rule == kOwnThenSystem) v = ini_file_.ReadString(section, s.key);
  if (NoOwnValue(v)) v = ini_file_.ReadString(kSystemSection, s.key);
  // Numeric settings keep only the number at the start of the text, so "8080x" becomes 8080. A
  // value found in neither section stays nil and does not become 0.
  if (s.kind == kNumber && v.is_text()) return LeadingNumber(v.text());
  return v;
}

core::Value Config::SaveValue(std::string_view section, std::string_view name,
                              const core::Value& value) {
  // The old value is read first, so the caller gets it exactly as ReadValue shows it. This read
  // also validates the name, so the CheckName on the next line cannot stop the program.
  core::Value before = ReadValue(section, name);
  std::string_view key = CheckName(name).key;
  switch (value.kind()) {
    case core::ValueKind::kNumber: ini_file_.WriteNumber(section, key, value.num()); break;
    case core::ValueKind::kDate: ini_file_.WriteDate(section, key, value.date()); break;
    case core::ValueKind::kLogical: ini_file_.WriteBool(section, key, value.logical()); break;
    case core::ValueKind::kText:
    case core::ValueKind::kNil: ini_file_.WriteString(section, key, value.text()); break;
  }
  return before;
}

bool Config::Commit() { return ini_file_.UpdateFile(); }

bool Config::IsSection(std::string_view section) const {
  for (const std::string& name : ini_file_.ReadSections())
    if (SameName(name, section)) return true;
  return false;
}

bool Config::DeleteSection(std::string_view section) {
  ini_file_.EraseSection(section);
  return true;
}

void Config::DeleteValue(std::string_view /*section*/, std::string_view name) { CheckName(name); }

core::Value GetCfgValue(std::string_view name, std::optional<std::string_view> section) {
  // With no section given, COMPUTERNAME names the station's own section. When it is unset the
  // result is "", which selects the top-level keys.
  std::string own = section ? std::string(*section)
                            : core::rt().env().GetEnv("COMPUTERNAME").value_or("");
  Config config;  // the file is read afresh: another station may have changed it
  return config.ReadValue(own, name);
}

}  // namespace skelbo2::print
