// The unattended run: the scale export for a scheduled task or a service,
// with nobody at a terminal. Chosen by the environment (SKELBO2_UNATTENDED=1);
// the program's arguments stay ignored and the interactive program is
// unchanged.
//
// The run is the interactive one (app::Main) on a console that draws nowhere
// and never waits for a key (platform/silent_backend.h): it logs in, writes
// the report, shows no viewer, copies the report to DibalCOM's folder, frees
// its station and ends. It needs no terminal and no TERM.
//
// Nobody answers the run-time error report, so AnswerUnattended does, the
// way that keeps the scales' data safe: an error that can be tried again is
// tried again kUnattendedRetries times, kUnattendedRetryPause seconds apart
// (the same error raised again in a row counts as the next try); then
// "Default" when the operation can give up (a report write given up marks the
// report incomplete, and an incomplete report is never copied; a copy given
// up leaves no TX.TXT and no temporary file), else "Quit" (error.log, as
// today). The kinds the report answers itself stay as they are. Every answer
// is told on standard error.
//
// Standard output gets the export's log entry (export_log.h) in UTF-8, LF
// line ends; standard error gets what went wrong (each error answered, a log
// that could not be written) and the program's last screen, in UTF-8.
//
// Exit codes (the interactive program keeps 0 and 1; 2 is left out, being
// what a shell gives for its own failures, a failed cd among them):
//   0  TX.TXT copied to DibalCOM's folder
//   1  any other error: "Quit" wrote error.log (or the program failed)
//   3  nothing done: no station free (all nine taken, or another station
//      held the log-in or the slot lock for 20 seconds); try again later
//   4  not copied: the report was incomplete (a write given up, a damaged
//      table or index), or a table (the company's or the assortment's) is
//      missing, damaged or busy
//   5  not copied: the copy was refused or failed (the report kept busy by
//      another station, a full disk, a folder that cannot be made)
#pragma once

#include <string>

#include "app/export_log.h"
#include "app/login.h"
#include "core/error.h"
#include "core/runtime.h"

namespace skelbo2::app {

inline constexpr const char* kUnattendedVariable = "SKELBO2_UNATTENDED";

inline constexpr int kExitCopied = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitNoStation = 3;
inline constexpr int kExitNotExported = 4;
inline constexpr int kExitCopyFailed = 5;

inline constexpr int kUnattendedRetries = 3;
inline constexpr double kUnattendedRetryPause = 2;

// True when the environment asks for the unattended run (the variable is "1").
bool UnattendedRequested(platform::Env& env);

// The run-time error handler of the unattended run, as described above.
core::ErrorAnswer AnswerUnattended(const core::ErrorRecord& error);

// The exit code of an unattended run: program_code is the run's own (1 after
// "Quit"), station the station it claimed (0: none, for the reason claim),
// record its export.
int UnattendedExitCode(int program_code, int station, const StationClaim& claim, const ExportRecord& record);

// The whole unattended run on the runtime root (current, with the default
// Env): sets up the console and the error handler, runs Main, tells the
// outcome and ends the run; returns the exit code (or ends the process when
// the system asked it to end).
int RunUnattended(core::Runtime& runtime, const char* program_path);

}  // namespace skelbo2::app
