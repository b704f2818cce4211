// PDF export of a report: the entry point and the request made from the viewer.
//
// The viewer's Alt-P does not convert at once: it leaves a request marker
// "PDFnn.TXT" (nn: the station, two digits) in the current folder and ends the
// viewer. After the viewer has closed, report capture converts the report
// when PDF output is enabled at this workstation and the marker is there; the
// marker is deleted first, so one request gives one document.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::pdf {

// Asks for the document's name and writes "PDF\<name>.PDF" from the report file
// report_file. The prompt offers 30 blanks; an empty answer (and Esc) takes the
// default name: report_file without its first 4 and its last 4 characters.
// Returns the PDF file's name, or "" when report_file does not exist (nothing
// else happens then). The screen and the cursor are given back as they were.
std::string ExportPdf(std::string_view report_file, int station);

// The default document name for a report name (see ExportPdf): report_file
// without its first 4 and its last 4 characters, "" when it has 8 or fewer
// (DIBALRMS\TX.TXT gives LRMS\TX). Alt-W in the viewer offers the same name
// for its copy.
std::string DefaultPdfName(std::string_view report_file);

// "PDF" + station as two digits + ".TXT".
std::string RequestMarkerName(int station);

// Alt-P in the viewer: copies the report report_file line by line into this
// station's request marker (each line followed by CR LF, as CopyTextFile
// does). False when the marker could not be created or written whole (a full
// disk): then no marker is left. The caller then ends the viewer.
bool WriteRequestMarker(std::string_view report_file, int station);

// PDF output is enabled at this workstation: "PDF.TXT" or one of the suite's
// program files "QLG.EXE", "QVEND4.EXE", "QVEND4_C.EXE", "QQT4.EXE" exists.
bool PdfOutputEnabled();

// After the viewer of report_file has closed: when PDF output is enabled,
// report_file exists and this station's marker exists (tested in this order),
// the marker is deleted and report_file is converted with ExportPdf. Returns
// the PDF file's name, or "" when no document was asked for.
std::string ConvertRequested(std::string_view report_file, int station);

}  // namespace skelbo2::pdf
