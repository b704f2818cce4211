// The program's entry: start-up settings, log-in, the export, log-out.
//
// Main runs the whole program on the current runtime root, whose console
// already has a backend and whose error handler is installed:
//   settings, a cleared screen with the staying "PROSZE CZEKAC" window,
//   station := ClaimStation() (0 ends the program), OpenTables() (false:
//   FreeStation and end), ExportToScales(station), FreeStation(), then a cleared
//   screen with "Koniec pracy programu Skelbo2" at the start of the second
//   row.
// The early ends throw core::ProgramExit{0}; a normal end returns. Exit code 1
// comes only from "Quit" in the run-time error report.
#pragma once

#include <string_view>

namespace skelbo2::app {

inline constexpr std::string_view kClosingLine = "Koniec pracy programu Skelbo2";

// The start-up settings that modules consult: deleted records hidden (the
// table engine); no scoreboard, menu wrap, confirm and insert mode (field
// entry); the capture switches listed in every error report. The others are
// built into the modules they govern (tables open shared, file and folder
// names trimmed and folded to lower case) and written by the error report as
// constants (console/error_report.cpp).
void ApplyStartupSettings();

struct RunOptions {
  bool watched = true;  // false: nobody at the screen (the unattended run): no viewer, no PDF
};

// The system's MAIN. Command-line arguments have no effect on the run and are
// not passed.
void Main(const RunOptions& options = {});

}  // namespace skelbo2::app
