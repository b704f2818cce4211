// The program-wide settings that no subsystem owns by itself, and the
// program-wide values of the run.
//
// ProgramSettings is the error log's record of the start-up settings and
// nothing more: Main fills it once (ApplyStartupSettings in app/startup.h) and
// only the run-time error report reads it, to list it in "error.log". No code
// consults it to decide what to do: what each setting stands for is built into
// the module it governs (the name mapping always trims and folds file names,
// tables always open shared, ...). Settings that modules do consult live with
// them and are set there: deleted records hidden (the table engine), confirm,
// insert, menu wrap and scoreboard (field entry), console output and the
// cursor (the console), printer output, printer file and margin (the output
// layer).
//
// The defaults below are those of a program that changes nothing; Main's
// values are in the comments.
#pragma once

#include <string>

namespace skelbo2::core {

enum class NameCase { kMixed, kLower, kUpper };

struct ProgramSettings {
  bool exact = false;
  bool fixed = false;
  int decimals = 2;
  std::string date_format = "mm/dd/yy";  // Main: "dd.mm.yyyy"
  bool century = false;                  // Main: on
  int epoch = 1900;
  std::string path;
  std::string default_dir;
  bool exclusive = true;   // Main: off (tables open shared)
  bool soft_seek = false;  // Main: on
  bool unique = false;
  bool cancel = true;                    // Main: off (the break key is disabled)
  bool debug = false;
  bool bell = false;                     // Main: off
  bool escape = true;
  bool intensity = true;
  bool delimiters = false;
  std::string delimiter_chars = "::";
  int message_row = 0;
  bool message_center = false;
  NameCase file_case = NameCase::kMixed;  // Main: lower
  NameCase dir_case = NameCase::kMixed;   // Main: lower
  bool trim_file_names = false;           // Main: on
};

// The program-wide values Main creates, which live for the whole run and are
// read by the layers below the program (per-station file names, the report
// file of the run): rt().Get<ProgramValues>().
struct ProgramValues {
  int station = 0;          // this run's station number 1..9; 0 while log-in has failed
  std::string period_dir;   // the period directory, "22\03"
  std::string report_file;  // the report file of the export, "DIBALRMS\TX.TXT"
  std::string scale_file;   // its copy for the scale program
};

}  // namespace skelbo2::core
