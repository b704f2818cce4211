#include "pdf/pdf.h"

#include <algorithm>
#include <cstdio>

#include "core/number_format.h"
#include "core/runtime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_screen.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"

namespace skelbo2::pdf {
namespace {

constexpr int kNameField = 30;
// The line-copy reader of the report helpers looks for CR LF within this many bytes.
constexpr size_t kCopyWindow = 1000;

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

std::string WriteRequestMarker(std::string_view report_file, int station) {
  const std::string marker = RequestMarkerName(station);
  platform::Env& env = core::rt().env();
  auto out = env.Open(marker, {platform::Access::kReadWrite, platform::Share::kShared,
                               platform::Disposition::kCreateAlways});
  if (!out.ok()) return marker;
  auto in = env.Open(report_file, {platform::Access::kRead, platform::Share::kShared,
                            platform::Disposition::kOpenExisting});
  if (!in.ok()) return marker;
  auto size_result = (*in)->Size();
  const uint64_t size = size_result.ok() ? *size_result : 0;

  // Lines end at CR LF; where no CR LF lies within the window, one byte is
  // passed over as an empty line.
  std::string block, copy;
  uint64_t block_start = 0, pos = 0, written = 0;
  auto flush = [&] {
    auto r = (*out)->WriteAt(written, copy);
    written += r.ok() ? *r : 0;
    copy.clear();
  };
  while (pos < size) {
    if (pos + kCopyWindow > block_start + block.size() && block_start + block.size() < size) {
      block.erase(0, pos - block_start);
      block_start = pos;
      size_t old = block.size();
      block.resize(std::max<size_t>(64 * 1024, kCopyWindow));
      auto got = (*in)->ReadAt(block_start + old, std::span<char>(block.data() + old, block.size() - old));
      block.resize(old + (got.ok() ? *got : 0));
      if (block.empty()) break;
    }
    std::string_view window = std::string_view(block).substr(pos - block_start, kCopyWindow);
    size_t crlf = window.find("\r\n");
    if (crlf != std::string_view::npos) {
      copy.append(window.substr(0, crlf));
      pos += crlf + 2;
    } else {
      pos += 1;
    }
    copy += "\r\n";
    if (copy.size() >= 64 * 1024) flush();
  }
  flush();
  return marker;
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
