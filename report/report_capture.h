// Report capture: run a report generator by name with its line output captured
// into a report file, then show the file in the viewer.
//
// Generators are found by name in a registry of this runtime, without regard
// to case ("Skelbo2_txt" finds the generator registered as "SKELBO2_TXT").
//
// While CaptureReport runs, its arguments are visible to everything it calls
// (the generator, the viewer and its commands) as a ReportContext installed in
// the runtime root (rt().Find<ReportContext>()). The generator's parameters are
// handed on by reference: a generator that assigns to one changes the value the
// caller passed.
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

// Registers (or replaces) a generator under its name, upper-cased.
void RegisterReportGenerator(std::string_view name, ReportGenerator generator);
// The generator registered under the name (case ignored), nullptr when none.
const ReportGenerator* FindReportGenerator(std::string_view name);

// The values of the report in progress, visible to CaptureReport's callees.
struct ReportContext {
  std::string generator;             // generator name; empty: the file is only shown
  std::string file;                  // report file; a fallback name once one was chosen
  std::vector<core::Value*> params;  // the generator's parameters, by reference
};

// Installed (core::ScopedValue) by a run nobody watches: CaptureReport writes
// the report but shows no viewer, says nothing of a missing file and makes no
// PDF copy (which would ask for the document's name).
struct UnwatchedCapture {};

// The report in progress, or nullptr outside CaptureReport.
ReportContext* CurrentReport();

// What became of the report file, for a caller that hands the file on.
struct ReportOutcome {
  std::string file;      // the name written: file, or the fallback name chosen
  bool complete = true;  // false when a write of it failed and bytes were given up
};

// The system's VIEW_DRUK: runs the report generator named generator (unless the
// name is empty) with its output captured into file, shows file in the viewer,
// or "Brak pliku " + file when it does not exist, and puts back the
// message-window area. Then makes the PDF copy of the report file actually
// shown (a fallback name when one was chosen) when the viewer's Alt-P asked for
// one (pdf::ConvertRequested). Always returns true. At most three params are
// handed on. When outcome is given it is filled in (a report only shown is
// complete).
bool CaptureReport(std::string_view generator, std::string_view file,
                   std::vector<core::Value*> params = {}, ReportOutcome* outcome = nullptr);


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
