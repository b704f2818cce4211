// The end of the program as main carries it out, and its safety net.
//
// FinishProgram closes every work area, lets the console's backend go (the
// terminal gets its screen and modes back) and then writes the screen as the
// program left it to standard output (as UTF-8, in one write:
// platform/text_output.h), from the top row to the last row that holds
// anything: the terminal backend shows the program on the alternate
// screen, which would otherwise take the program's last words with it
// ("Koniec pracy programu Skelbo2", a message that ended the run, the error
// report's lines).
//
// "Quit" in the run-time error report ends the program by throwing
// core::ProgramExit, which unwinds to main. Where an exception cannot pass (a
// destructor that ends a capture, a cleanup step on the way out of another
// error) the C++ runtime calls std::terminate instead. The net installed by
// InstallQuitNet catches exactly that case: when the exception that could not
// pass is a ProgramExit, error.log has been written and the report is on the
// screen, so the net finishes the program as main would (no further question
// is asked) and exits with the ProgramExit's code. Any other terminate keeps
// its usual course (the terminal is put back by the backend's signal handling).
#pragma once

#include <cstdio>
#include <string>

#include "app/startup.h"


namespace skelbo2::app {

// Where FinishProgram writes the last screen (rt().Get<FinalScreenStream>()):
// standard output unless a run that keeps standard output for other things
// says otherwise.
struct FinalScreenStream {
  bool to_standard_error = false;
};

// How a run of Main ended.
struct MainEnd {
  int code = 0;         // the exit code: the runtime's, ProgramExit's, 1 for a failure
  int end_request = 0;  // the system's request that ended it (platform/process_end.h), 0 for none
  std::string failure;  // what the terminal must still be told: a failure, or ProgramExit's note
};

// Runs Main(options) on the current runtime root and catches how it ended:
// returned, ended by core::ProgramExit, or failed with an exception.
MainEnd RunMain(const RunOptions& options);

// Ends the run on the current runtime root; returns exit_code. failure, when
// not empty, is written to standard error after the screen.
int FinishProgram(int exit_code, const std::string& failure = {});

// Installs the terminate handler described above (process-wide; main calls it
// once, after the runtime root and the console exist).
void InstallQuitNet();

}  // namespace skelbo2::app
