// The program-wide values of the run.
//
// The program's start-up settings have no record here: each one that a
// module consults lives with that module and is set there (deleted records
// hidden: the table engine; confirm, insert, menu wrap and scoreboard: field
// entry; console output and the cursor: the console; printer output, printer
// file and margin: the output layer), and the rest are fixed for the whole
// run and built into what they govern (tables always open shared, the name
// mapping always trims and folds file names, ...). The run-time error report
// lists those fixed ones in "error.log" as the constants they are.
#pragma once

namespace skelbo2::core {

// The program-wide values Main creates, which live for the whole run and are
// read by the layers below the program: rt().Get<ProgramValues>(). Only the
// station: the viewer's commands, the editor and report capture name
// per-station files with it (PDF01.TXT, TX01.CUT), deep below anything that
// could hand it to them.
struct ProgramValues {
  int station = 0;  // this run's station number 1..9; 0 while log-in has failed
};

}  // namespace skelbo2::core
