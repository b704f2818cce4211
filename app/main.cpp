// skelbo2: the scale export as a program.
//
// Sets up the runtime root with the terminal console and the run-time error
// report, runs app::Main and ends with its exit code: 0, or 1 after "Quit" in
// the error report. Command-line arguments are accepted and ignored.
// SKELBO2_UNATTENDED=1 in the environment runs it unattended instead
// (app/unattended.h: no terminal, its own exit codes).
//
// How the program's end reaches the terminal, also after a "Quit" that could
// not unwind: app/program_end.h. A terminate signal or a hang-up ends the
// program the same way as "Quit" (without error.log), and then the process by
// that signal.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/program_end.h"
#include "app/startup.h"
#include "app/unattended.h"
#include "console/console.h"
#include "console/error_report.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/process_end.h"
#include "platform/standard_streams.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv) {
  namespace s2 = skelbo2;
  (void)argc;
  // A scheduled task or a service: no terminal, nobody to answer. Its
  // standard streams may be closed: before any file is opened, so that none
  // of the program's files takes their place.
  const bool unattended = s2::app::UnattendedRequested(s2::platform::Env::Default());
  if (unattended) s2::platform::OpenMissingStandardStreams();
  s2::core::Runtime runtime(s2::platform::Env::Default());
  s2::core::RuntimeScope scope(runtime);
  if (unattended) return s2::app::RunUnattended(runtime, argv[0]);

  std::string why;
  auto terminal = s2::platform::TerminalBackend::Open(&why);
  if (!terminal) {
    std::fprintf(stderr, "skelbo2: %s\n", why.c_str());
    return 1;
  }
  s2::console::AttachBackend(std::move(terminal));
  s2::console::InstallErrorReport(argv[0] ? argv[0] : "skelbo2");

  s2::app::InstallQuitNet();

  const s2::app::MainEnd end = s2::app::RunMain({});
  const int code = s2::app::FinishProgram(end.code, end.failure);
  if (end.end_request != 0) s2::platform::EndAfterEndRequest(end.end_request);
  return code;
}
