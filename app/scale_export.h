// The scale export: the assortment of the working period as the import file
// TX.TXT of the scale program DibalCOM.
//
// ExportToScales runs it with the assortment table open in work area 2: it
// makes the folders, has the report capture write "DIBALRMS\TX.TXT" through
// the generator WriteScaleRecords and show it in the viewer until the user
// leaves it, then copies the file byte for byte to
// "C:\Program Files\DibalCOM\TX.TXT", where DibalCOM picks it up.
//
// WriteScaleRecords, registered as the report generator "SKELBO2_TXT", walks
// the current work area's table in its controlling order (deleted records
// passed over) and writes one record (scale_record.h) per exported article: old
// layout when "DIBAL.OLD" exists, standard otherwise, "00" more per standard
// record when "DIBAL.500" exists. Both markers are looked up once per run, so
// every record of one file has the same length. A walk the table reports cut (a
// key pointing past its records: a damaged table or index) marks the report
// file incomplete; it is then not copied, like a file whose write was given up
// (below).
//
// The copy takes the report file only while no station writes it (a station
// holds its report for sole use while writing it): a sharing conflict is tried
// again, a second apart, 20 times before it is reported as an open error. The
// copy is written under a temporary name in DibalCOM's folder (CopyTempName),
// always a new file (a stale file or a link of that name is removed, never
// written through), put on disk, and only then renamed to TX.TXT, the folder
// then put on disk too: DibalCOM never reads a half-written file. The old
// TX.TXT goes at the start of every run, so from then on, a power cut
// included, the folder holds no list or the whole new one. When a write of the report file failed during
// capture and was given up, the cut file is not copied at all: the message
// "Plik TX.TXT niekompletny - nie skopiowano" (10 seconds or a key) and no
// TX.TXT in DibalCOM's folder, so the scales keep their previous data.
//
// Every export ends with an entry in the export's log (export_log.h): the
// records written, whether TX.TXT was replaced, and the articles with a scale
// code the scales will not get or get wrong (ExportTally, filled by the
// generator).
//
// The copy's failures go to the run-time error report (subsystem "BASE"):
// 2012 "Open error" (the report file), 2012 "Create error" (the copy, named
// TX.TXT also when the temporary file or the renaming failed), 2016 "Write
// error" (the copy); "Retry" tries again (making missing folders on the way
// to the copy first), "Default" gives the copy up and leaves neither TX.TXT
// nor the temporary file.
#pragma once

#include <string>
#include <string_view>

#include "app/export_tally.h"
#include "tables/table.h"

namespace skelbo2::app {

inline constexpr std::string_view kReportFolder = "DIBALRMS";
inline constexpr std::string_view kReportFile = "DIBALRMS\\TX.TXT";
inline constexpr std::string_view kScaleFolderParent = "C:\\Program Files";
inline constexpr std::string_view kScaleFolder = "C:\\Program Files\\DibalCOM";
inline constexpr std::string_view kScaleFile = "C:\\Program Files\\DibalCOM\\TX.TXT";
inline constexpr std::string_view kGeneratorName = "SKELBO2_TXT";

// What an export run needs to know of the program around it.
struct ExportRun {
  int station = 0;       // this run's station 1..9: the copy's temporary name, the log
  bool watched = true;   // false: nobody to show the report to (the unattended run)
};

// The system's SKELBO2_: false (and nothing done) when the table in work area 2
// has no field KOD13, true otherwise. Closes work area 2.
bool ExportToScales(const ExportRun& run);

// The system's SKELBO2_TXT: the report generator, writing the records of
// table (walked from its top in its controlling order) through line output
// and telling tally what it wrote and what it left out. Registered under
// kGeneratorName by ExportToScales for the length of its run.
void WriteScaleRecords(tables::Table& table, ExportTally& tally);

// Copies a file byte for byte in blocks of 8192 bytes into the temporary file
// of this station beside `to`, then renames it to `to`; failures go to the
// run-time error report as described above (a failure to put the file or the
// folder on disk is a "Write error" of the copy). True when `to` was
// replaced, false when the copy was given up.
bool CopyReportFile(std::string_view from, std::string_view to, int station);

// The temporary name of a copy to `to` made by a station: the same folder, the
// name without its extension, the station's two digits, ".TMP"
// ("C:\Program Files\DibalCOM\TX.TXT", station 1: "...\DibalCOM\TX01.TMP").
std::string CopyTempName(std::string_view to, int station);

}  // namespace skelbo2::app
