// The export's log: DIBALRMS\TX.LOG in the company directory, one entry per
// export, so that the shop can tell afterwards what the scales got and why an
// article is missing from them or shows a wrong price.
//
// An entry (code page 852, CR LF line ends) is a header line and one line,
// indented by two blanks, per article with a scale code that the scales will
// not get or will get wrong:
//
//   17.12.2026 06:00:04 stacja 1, zapisano artykulow: 6, TX.TXT dla DibalCOM: zastapiony
//     raport w DIBALRMS\51.TXT
//     2800500 Drogi Sledz: cena 10000.00, na wadze "******" (cena za duza)
//     2800600 Za darmo: cena 0.00, pominiety (cena zero lub ujemna)
//
// The header tells the date and time, the station, the records written and
// whether DibalCOM's TX.TXT was replaced (at most ExportTally::kMaxListed
// articles are listed, then "  ... i jeszcze N takich artykulow"): "zastapiony", or "nie zastapiony"
// with "(raport niekompletny)" (the report was cut: a write given up, a
// damaged table) or "(kopia nieudana)" (the copy was given up). "raport w"
// names the report file when it is not DIBALRMS\TX.TXT (another station was
// showing that one; the copy was then made from that station's file). A line
// that begins with a blank continues an entry; any other begins one.
//
// The log is kept to kExportLogLimit bytes: the oldest entries go first, the
// newest entry is always whole (alone, should it be larger than the limit).
// It is rewritten whole under a temporary name (DIBALRMS\TXLOGnn.TMP, nn the
// station), put on disk and renamed, so a cut at any moment leaves the old
// log or the new one. Stations take turns: the writer holds the file
// DIBALRMS\TXLOG.LCK for sole use while it reads, writes and renames, waiting
// for it kLockTries times, kLockPause seconds apart on the console clock.
//
// Writing the log never holds up or fails the export: nothing goes to the
// run-time error report; what went wrong is returned as a text for whoever
// wants to tell it (the unattended run, on standard error).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/export_tally.h"
#include "platform/env.h"

namespace skelbo2::app {

inline constexpr std::string_view kExportLogFile = "DIBALRMS\\TX.LOG";
inline constexpr std::string_view kExportLogLock = "DIBALRMS\\TXLOG.LCK";
// Some years of daily entries of a shop with a few dozen odd articles.
inline constexpr uint64_t kExportLogLimit = 256 * 1024;

// One export, as the log tells it.
struct ExportSummary {
  platform::LocalTime when;
  int station = 0;
  std::string report_file;  // the file the report went to
  bool report_complete = true;
  bool scale_file_replaced = false;
  ExportTally tally;
};

// The entry's lines, CR LF after each.
std::string FormatExportLogEntry(const ExportSummary& summary);

// The log to write: the newest entries of old_log followed by entry, at most
// limit bytes, cut only where an entry begins (entry alone when it is larger
// than the limit). old_log_is_whole: false when old_log is the tail of a
// larger file, so its first bytes may be the middle of a line.
std::string BoundedExportLog(std::string_view old_log, bool old_log_is_whole, std::string_view entry,
                             uint64_t limit);

// Appends entry to the log as described above. "" when it was written, else
// what went wrong ("held by another station", "... (DOS Error 112)").
std::string AppendToExportLog(platform::Env& env, std::string_view entry, int station,
                              uint64_t limit = kExportLogLimit);

// The export of this run as the unattended run needs it (rt().Get<ExportRecord>()).
struct ExportRecord {
  bool done = false;              // the export ran to its end
  bool report_complete = false;
  bool scale_file_replaced = false;
  std::string entry;              // the log entry (code page 852, CR LF)
  std::string log_problem;        // "" when the log was written
};

// Logs the run's export: formats the entry (the time now, the station),
// appends it to the log and keeps both in the runtime's ExportRecord.
void LogExport(int station, const ExportTally& tally, std::string_view report_file, bool report_complete,
               bool scale_file_replaced);

}  // namespace skelbo2::app
