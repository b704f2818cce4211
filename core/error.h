// Errors the calling code does not test itself, and the hook that handles them.
//
// A failing operation fills an ErrorRecord and calls Raise(); the installed
// handler answers kRetry (the operation tries again) or kDefault (it gives up
// with its default result), or ends the program by throwing ProgramExit, which
// unwinds to main so that every table is closed and every lock released.
// Until the run-time error report is installed the handler answers kDefault.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"

namespace skelbo2::core {

// Generic codes: the kind of failure, whatever the component.
namespace gen {
inline constexpr int kDivisionByZero = 5;
inline constexpr int kCreate = 20;
inline constexpr int kOpen = 21;
inline constexpr int kClose = 22;
inline constexpr int kRead = 23;
inline constexpr int kWrite = 24;
inline constexpr int kPrint = 25;
inline constexpr int kCorruption = 32;
inline constexpr int kDataType = 33;
inline constexpr int kDataWidth = 34;
inline constexpr int kLockRequired = 38;
inline constexpr int kReadOnly = 39;
inline constexpr int kAppendLock = 40;
inline constexpr int kLock = 41;
}  // namespace gen

enum class Severity { kWarning = 1, kError = 2, kCatastrophic = 3 };

struct ErrorRecord {
  Severity severity = Severity::kError;
  int gen_code = 0;
  std::string subsystem;    // "BASE", "TERM", "DBFNTX", ...
  int subcode = 0;          // the component's own code, e.g. 1001
  std::string description;  // "Open error"
  std::string file_name;    // as the program names the file, never a host path
  std::string operation;
  std::optional<std::vector<Value>> arguments;
  int os_code = 0;          // DOS error number, 0 when none
  bool can_retry = false;
  bool can_default = false;
};

enum class ErrorAnswer { kRetry, kDefault };

// Raises the error for a failed attempt (os_code: its DOS error) and returns
// the answer; each catalogue makes one for a kind and a file.
using ErrorRaiser = std::function<ErrorAnswer(int os_code)>;

using ErrorHandler = std::function<ErrorAnswer(const ErrorRecord&)>;

// Thrown to end the program; caught only in main (and by tests).
// end_request: not 0 when the system asked the program to end (a terminate
// signal, a hang-up): once everything is closed, main ends the process the
// way that request would have (platform::EndAfterEndRequest).
struct ProgramExit {
  explicit ProgramExit(int exit_code = 0, int request = 0, std::string what_to_tell = {})
      : code(exit_code), end_request(request), note(std::move(what_to_tell)) {}
  int code = 0;
  int end_request = 0;
  // What the terminal must still be told once the screen is restored (a
  // report that could not be written); empty for nothing.
  std::string note;
};

// Hands the error to the current runtime's handler.
ErrorAnswer Raise(const ErrorRecord& error);

}  // namespace skelbo2::core
