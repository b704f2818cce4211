#include "pdf/pdf.h"

#include "core/number_format.h"
#include "core/runtime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_screen.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "print/report_lines.h"

namespace skelbo2::pdf {
namespace {

constexpr int kNameField = 30;

// The tolerant existence test: the name as given, or with every blank removed.
bool FileThere(std::string_view name) {
  platform::Env& env = core::rt().env();
  const std::string compact = platform::RemoveBlanks(name);
  return !compact.empty() && (env.FileExists(compact) || env.FileExists(name));
}

}  // namespace

std::string DefaultPdfName(std::string_view report_file) {
  return report_file.size() > 8 ? std::string(report_file.substr(4, report_file.size() - 8))
                                : std::string();
}

std::string ExportPdf(std::string_view report_file, int station) {
  SavePdfScreen();
  if (!FileThere(report_file)) {
    RestorePdfScreen();
    return "";
  }
  std::string answer = AskPdfName(std::string(kNameField, ' '));
  std::string_view typed = platform::TrimBlanks(answer);
  std::string name = typed.empty() ? DefaultPdfName(report_file) : std::string(typed);
  std::string written = WritePdfDocument(report_file, name, station);
  RestorePdfScreen();
  return written;
}

std::string RequestMarkerName(int station) { return "PDF" + core::TwoDigitNumber(station) + ".TXT"; }

bool WriteRequestMarker(std::string_view report_file, int station) {
  const std::string marker = RequestMarkerName(station);
  if (print::CopyTextFile(report_file, marker)) return true;
  // A cut copy is no request: nothing is converted for it and nothing cut is
  // left for the suite's other programs. Only a file of ours is removed: a
  // pipe or a folder someone put at the name (which the copy refused) stays.
  platform::Env& env = core::rt().env();
  if (env.FileExists(marker)) (void)env.Delete(marker);
  return false;
}

bool PdfOutputEnabled() {
  for (std::string_view f : {"PDF.TXT", "QLG.EXE", "QVEND4.EXE", "QVEND4_C.EXE", "QQT4.EXE"})
    if (FileThere(f)) return true;
  return false;
}

std::string ConvertRequested(std::string_view report_file, int station) {
  if (!PdfOutputEnabled() || !FileThere(report_file)) return "";
  const std::string marker = RequestMarkerName(station);
  if (!FileThere(marker)) return "";
  (void)core::rt().env().Delete(marker);
  return ExportPdf(report_file, station);
}

}  // namespace skelbo2::pdf
