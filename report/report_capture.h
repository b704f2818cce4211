// Report capture: run a report generator by name with its line output captured
// into a report file, then show the file in the viewer.
//
// Generators are found by name in a registry of this runtime, without regard
// to case ("Skelbo2_txt" finds the generator registered as "SKELBO2_TXT").
//
// Everything CaptureReport's callees need is handed to them: the generator
// gets the caller's parameters, by reference (a generator that assigns to one
// changes the value the caller passed); the viewer gets the file it shows, the
// file its copy commands take and the generator's name (ViewTextFile).
//
// The report file. An old file of the name is deleted first. When it cannot be
// deleted because another process holds it open, the report goes to a
// fallback name (FallbackReportName, n = 51..99): the first candidate that
// does not exist or can be deleted. When all are held, the old name is kept.
// While the generator writes it, the file is held for sole use: no other
// station opens it half-written (the copy to the scales waits for it). A
// report that ends incomplete (a write given up, its generator declaring it
// cut, the program ending inside it) is moved, still held, to this station's
// set-aside name (SetAsideReportName), shown from there, and deleted once the
// viewer and its PDF are done: a cut report never stands under its own name,
// where another station's copy to the scales would take it as whole, and the
// next station writes a whole report of its own.
//
// Marker files in the current directory: "KOPIA.TXT" shows "PRACUJESZ NA
// KOPII" for a second first; "AAA.111" makes the report file begin with the
// generator's name and CR LF.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace skelbo2::report {

// A report generator: writes its report by line output. params are the
// caller's extra arguments (none to three), each by reference.
using ReportGenerator = std::function<void(std::span<core::Value* const> params)>;

// Registers (or replaces) a generator under its name, upper-cased; an empty
// generator takes the name's registration away.
void RegisterReportGenerator(std::string_view name, ReportGenerator generator);

// A generator registered for the length of a scope (one that works on the
// caller's objects): the name's earlier registration, or none, comes back
// when the scope ends.
class ScopedReportGenerator {
 public:
  ScopedReportGenerator(std::string_view name, ReportGenerator generator);
  ~ScopedReportGenerator();
  ScopedReportGenerator(const ScopedReportGenerator&) = delete;
  ScopedReportGenerator& operator=(const ScopedReportGenerator&) = delete;

 private:
  std::string name_;
  ReportGenerator earlier_;
};
// The generator registered under the name (case ignored), nullptr when none.
const ReportGenerator* FindReportGenerator(std::string_view name);

// What became of the report file, for a caller that hands the file on.
struct ReportOutcome {
  std::string file;      // the name written: file, or the fallback name chosen
  bool complete = true;  // false when a write of it failed and bytes were given up
};

struct CaptureOptions {
  std::vector<core::Value*> params;  // the generator's parameters, by reference; at most three are handed on
  bool show = true;  // false for a run nobody watches: no viewer, no "Brak pliku", no PDF copy
};

// The system's VIEW_DRUK: runs the report generator named generator (unless the
// name is empty) with its output captured into file, shows the file in the
// viewer, or "Brak pliku " and its name when it does not exist, and puts back
// the message-window area. Then makes the PDF copy of the report file actually
// shown (a fallback name when one was chosen) when the viewer's Alt-P asked for
// one (pdf::ConvertRequested). What became of the file (a report only shown is
// complete).
ReportOutcome CaptureReport(std::string_view generator, std::string_view file, CaptureOptions options = {});


// Where an incomplete report of the station is kept while its station shows
// it: the report's folder and name before its extension, the station as two
// digits, ".CUT" ("DIBALRMS\TX.TXT" at station 1 gives "DIBALRMS\TX01.CUT").
std::string SetAsideReportName(std::string_view file, int station);

// Fallback report name n (51..99): the name with the two characters before its
// last four replaced by n as two digits ("DIBALRMS\TX.TXT", 51 gives
// "DIBALRMS\51.TXT"; "rob\wydruk01.prn" gives "rob\wydruk51.prn"). Names
// shorter than six characters keep no head: their last four characters follow n.
std::string FallbackReportName(std::string_view file, int n);

}  // namespace skelbo2::report
