// The run-time error report: what happens to every error the calling code does
// not test itself (core::Raise).
//
// Silent kinds: a division by zero answers "Default" (the result is 0); an
// open error caused by another process's use of the file (system error 32)
// and a refused append lock answer "Default", when the operation can be
// defaulted (the table engine sets its network-error flag on that answer). Everything else is shown in an alert:
//
//   Error DBFNTX/1001  Open error: 22\03\as.dbf;(DOS Error 2)
//
// with the buttons "Quit", "Retry" (when the operation can be tried again)
// and "Default" (when it can give up). Esc shows the alert again. "Quit" writes
// the report lines on the console (the message, the place of the error and its
// callers), writes "error.log" in the current directory and ends the program
// with exit code 1 (core::ProgramExit), so every table is closed on the way
// out. File names are the program's names; only error.log adds, for a file
// whose name the name mapping changes, the host path it led to.
//
// Places. Functions that want to appear in the report's chain of callers
// hold a CallPlace for their run; the innermost one is the place of the error.
//
// error.log holds: a title line, date and time, the program's path, the
// program-wide settings, each open work area, the error's items, the chain
// of callers, and the screen as it was when the error was raised. The work
// areas, the capture switches and other layers' state are sections those
// layers register (core/error_log.h); they follow the settings in title order.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "platform/result.h"

namespace skelbo2::console {

// The system's ERRORSYS: installs the handler in the current runtime root;
// program_path is shown in error.log.
void InstallErrorReport(std::string program_path = {});

// The handler itself: answers retry or default, or ends the program.
core::ErrorAnswer HandleError(const core::ErrorRecord& error);

// The answer HandleError gives without asking (the silent kinds above), or
// nullopt when it would show the alert. For a handler of a run nobody
// watches, which answers the rest itself.
std::optional<core::ErrorAnswer> SilentAnswer(const core::ErrorRecord& error);

// What "Quit" does: the report on the console, error.log, exit code 1
// (throws core::ProgramExit{1}).
[[noreturn]] void QuitAfterError(const core::ErrorRecord& error);

// --- Message building ---------------------------------------------------------
// "Error" or "Warning", subsystem/subcode, two blanks and the description,
// ": " and the file name (or the operation), then the arguments.
std::string ErrorMessage(const core::ErrorRecord& error);
// "(DOS Error n)", or "" when there is no system error.
std::string DosErrorLine(const core::ErrorRecord& error);
// "Quit", then "Retry" and "Default" as the error allows.
std::vector<std::string> ErrorChoices(const core::ErrorRecord& error);

// --- Places -------------------------------------------------------------------
struct Place {
  std::string function;  // "VIEW_DRUK"
  std::string module;    // source file without folder and extension
  int line = 0;
  // "VIEW_DRUK(120) in Module: report_capture"
  std::string Text() const;
};

// Marks a function's run as a place in the chain of callers.
class CallPlace {
 public:
  explicit CallPlace(std::string_view function,
                     std::source_location where = std::source_location::current());
  ~CallPlace();
  CallPlace(const CallPlace&) = delete;
  CallPlace& operator=(const CallPlace&) = delete;
};

// The chain now, innermost first.
std::vector<Place> CallChain();

// --- error.log --------------------------------------------------------------------
// A section of error.log contributed by another module: its lines at the time
// of the report. Adding a title again replaces the section. The same as
// core::AddErrorLogSection, for modules that already use the error report.
void AddErrorLogSection(std::string title, std::function<std::vector<std::string>()> lines);

// Writes error.log for the error (screen is 25 rows of 80 CP852 bytes, as
// they were when it was raised). The failure when it could not be written
// whole (a name that is no plain file is refused, never written through).
platform::Status WriteErrorLog(const core::ErrorRecord& error, const std::vector<std::string>& screen);

}  // namespace skelbo2::console
