/*
 * Runs the program with nobody at the screen. A silent console backend is attached, and an error
 * handler answers every error report itself: it retries a bounded number of times, then chooses
 * Default, then Quit, and reports each answer on standard error. After RunMain the export's log
 * entry goes to standard output as UTF-8. The exit code is derived from the program's own code,
 * the station that was claimed and what the export record shows.
 */
#include "app/unattended.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

#include "app/program_end.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/error_report.h"
#include "core/settings.h"
#include "platform/cp852.h"
#include "platform/process_end.h"
#include "platform/silent_backend.h"

namespace skelbo2::app {
namespace {

// The error being tried again, and how often it was.
struct UnattendedAnswers {
  // The whole message, including its DOS error line, so that a repeat of the same error is
  // recognised.
  std::string last;
  int tries = 0;
};

// Code page 852 lines (CR LF or LF) as UTF-8 lines ending in LF.
std::string Utf8Lines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A CR before the LF is dropped, so "a\r\nb" gives "a\nb\n". A last line without an LF still
    // gets one.
    if (line.ends_with('\r')) line.remove_suffix(1);
    out += platform::Cp852ToUtf8(line);
    out += '\n';
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

void Tell(std::string_view cp852_text) {
  // Only the first line of a multi-line text carries the "skelbo2: " prefix.
  std::fprintf(stderr, "skelbo2: %s", Utf8Lines(cp852_text).c_str());
  std::fflush(stderr);
}

}  // namespace

bool UnattendedRequested(platform::Env& env) {
  // Blanks around it do not count: `set SKELBO2_UNATTENDED=1 && ...` in a
  // Windows command line gives "1 ".
  const auto value = env.GetEnv(kUnattendedVariable);
  return value && platform::TrimBlanks(*value) == "1";
}

core::ErrorAnswer AnswerUnattended(const core::ErrorRecord& e) {
  if (auto silent = console::SilentAnswer(e)) return *silent;
  std::string message = console::ErrorMessage(e);
  if (const std::string dos = console::DosErrorLine(e); !dos.empty()) message += " " + dos;

  UnattendedAnswers& answers = core::rt().Get<UnattendedAnswers>();
  // The same message counts up, and a different one starts again at 1, so each distinct error gets
  // its own kUnattendedRetries tries.
  answers.tries = answers.last == message ? answers.tries + 1 : 1;
  answers.last = message;
  if (e.can_retry && answers.tries <= kUnattendedRetries) {
    Tell(message + ": Retry " + std::to_string(answers.tries) + "/" + std::to_string(kUnattendedRetries));
    (void)console::Pause(kUnattendedRetryPause);
    return core::ErrorAnswer::kRetry;
  }
  // Cleared once retrying is given up, so if the same error comes back later it is retried again
  // from 1.
  answers = {};
  if (e.can_default) {
    Tell(message + ": Default");
    return core::ErrorAnswer::kDefault;
  }
  Tell(message + ": Quit, error.log written");
  console::QuitAfterError(e);
}

int UnattendedExitCode(int program_code, int station, const StationClaim& claim, const ExportRecord& record) {
  // A non-zero program code takes precedence over anything the export record says.
  if (program_code != 0) return kExitFailed;
  if (record.done) {
    if (record.scale_file_replaced) return kExitCopied;
    // The report was complete but the scale file was not replaced, so the copy is what failed.
    return record.report_complete ? kExitCopyFailed : kExitNotExported;
  }
  // Station 0 without an unusable company table means every slot was taken; an unusable table
  // counts as not exported.
  if (station == 0 && claim.refusal != StationClaim::Refusal::kCompanyTableUnusable) return kExitNoStation;
  return kExitNotExported;
}

int RunUnattended(core::Runtime& runtime, const char* program_path) {
  console::AttachBackend(std::make_unique<platform::SilentBackend>());
  console::InstallErrorReport(program_path ? program_path : "skelbo2");
  runtime.set_error_handler(AnswerUnattended);
  // Standard output carries the log entry; the last screen is for the record.
  runtime.Get<FinalScreenStream>().to_standard_error = true;
  InstallQuitNet();

  const MainEnd end = RunMain({.watched = false});

  const ExportRecord& record = runtime.Get<ExportRecord>();
  if (!record.entry.empty()) {
    std::fputs(Utf8Lines(record.entry).c_str(), stdout);
    std::fflush(stdout);
  }
  if (!record.log_problem.empty())
    Tell(std::string(kExportLogFile) + " not written: " + record.log_problem);
  int code =
      UnattendedExitCode(end.code, runtime.Get<core::ProgramValues>().station, runtime.Get<StationClaim>(), record);
  code = FinishProgram(code, end.failure);
  if (end.end_request != 0) platform::EndAfterEndRequest(end.end_request);
  return code;
}

}  // namespace skelbo2::app
