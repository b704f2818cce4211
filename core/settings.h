// The program-wide settings that no subsystem owns by itself, and the
// program-wide values of the run.
//
// ProgramSettings is the error log's record of the start-up settings and
// nothing more: MAIN fills it once (ApplyStartupSettings in app/startup.h) and
// only the run-time error report reads it, to list it in "error.log". No code
// consults it to decide what to do: what each setting stands for is built into
// the module it governs (the name mapping always trims and folds file names,
// tables always open shared, ...). Settings that modules do consult live with
// them and are set there: deleted records hidden (the table engine), confirm,
// insert, menu wrap and scoreboard (field entry), console output and the
// cursor (the console), printer output, printer file and margin (the output
// layer).
//
// The defaults below are those of a program that changes nothing; MAIN's
// values are in the comments.
#pragma once

#include <string>

namespace skelbo2::core {

enum class NameCase { kMixed, kLower, kUpper };

struct ProgramSettings {
  bool exact = false;
  bool fixed = false;
  int decimals = 2;
  std::string date_format = "mm/dd/yy";  // MAIN: "dd.mm.yyyy"
  bool century = false;                  // MAIN: on
  int epoch = 1900;
  std::string path;
  std::string default_dir;
  bool exclusive = true;                 // MAIN: off (tables open shared)
  bool soft_seek = false;                // MAIN: on
  bool unique = false;
  bool cancel = true;                    // MAIN: off (the break key is disabled)
  bool debug = false;
  bool bell = false;                     // MAIN: off
  bool escape = true;
  bool intensity = true;
  bool delimiters = false;
  std::string delimiter_chars = "::";
  int message_row = 0;
  bool message_center = false;
  NameCase file_case = NameCase::kMixed;  // MAIN: lower
  NameCase dir_case = NameCase::kMixed;   // MAIN: lower
  bool trim_file_names = false;           // MAIN: on
};

// The program-wide values MAIN creates, which live for the whole run and are
// read by the layers below the program (per-station file names, the report
// file of the run): rt().Get<ProgramValues>().
struct ProgramValues {
  int stacja = 0;     // STACJA: this run's station number 1..9; 0 while log-in has failed
  std::string hh;     // HH: the period directory, "22\03"
  std::string plik;   // PLIK: the report file of the export, "DIBALRMS\TX.TXT"
  std::string plik2;  // PLIK2: its copy for the scale program
};

}  // namespace skelbo2::core
