/*
 * Streams a report out as PDF 1.4 text through print capture and counts every byte, so each
 * object's offset is known when the cross-reference table is written at the end. WritePdfDocument
 * reads the report with LineReader and turns each line into text objects through ConvertLine and
 * TextObjects, with one LineState kept for the whole document. It writes a content stream and a
 * page object for each page. The fonts, the logo image, the page tree, the catalogue and the
 * viewer preferences come after the pages, because the page tree needs the final page count.
 * DocumentWriter records each object's offset when the object starts, and WriteCrossReference
 * groups the object numbers into consecutive runs.
 */
#include "pdf/pdf_document.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/number_format.h"
#include "core/runtime.h"
#include "pdf/epson_size_codes.h"
#include "pdf/pdf_line.h"
#include "pdf/pdf_reader.h"
#include "pdf/pdf_screen.h"
#include "platform/cp852.h"
#include "print/output.h"

namespace skelbo2::pdf {
namespace {

constexpr int kLinesFromY = 820;  // baseline of a page's first line
// Starting at 820 and stepping down by 13 while y stays above 40 gives 60 baselines per page: 820,
// 807, …, 53.
constexpr int kLineStep = 13;
constexpr int kLowestY = 40;      // a page takes lines while y is above this
// Pages up to this number use the blocks 101..200 and 201..300. After it, page and content numbers
// interleave above 301: page 101 is object 302 and its content is object 303.
constexpr int kPagesNumberedInBlocks = 100;
constexpr int kViewerPreferences = 301;
constexpr std::string_view kLogoFile = "LOGO.data";
// PDF cm operators: translate by (10, 684), then by (0, 30), then scale the image /X2 to 580 by
// 127 and draw it.
constexpr std::string_view kLogoCommands =
    "1. 0. 0. 1. 10. 684. cm\nq\n1 0 0 1 0 30 cm\n580 0 0 127 0 0 cm\n/X2 Do\nQ\n";
constexpr char kEndOfFileByte = 0x1A;

// Prints pieces of the document and keeps the count of bytes written, which
// gives the objects' offsets.
class DocumentWriter {
 public:
  // All output goes through Put, so written_ always equals the document's length so far. Bytes
  // printed some other way would shift every later offset.
  void Put(std::string_view bytes) {
    print::Print(bytes);
    written_ += bytes.size();
  }
  void Line(std::string_view line) {
    std::string s(line);
    s += '\n';
    Put(s);
  }
  void Lines(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (auto l : lines) {
      s += l;
      s += '\n';
    }
    Put(s);
  }
  // Starts object number: its offset is where its "n 0 obj" line begins.
  void Object(int number) {
    // Starting the same number twice keeps only the last offset.
    offsets_[number] = written_;
    Line(std::to_string(number) + " 0 obj");
  }
  uint64_t written() const { return written_; }
  const std::map<int, uint64_t>& offsets() const { return offsets_; }

 private:
  uint64_t written_ = 0;
  std::map<int, uint64_t> offsets_;
};

std::string RightAligned10(uint64_t n) {
  char buf[32];
  // Padded with blanks to 10 columns: 284688 becomes "    284688". It follows "/Length" with no
  // space between them.
  std::snprintf(buf, sizeof buf, "%10llu", static_cast<unsigned long long>(n));
  return buf;
}

std::string CreationDate() {
  platform::LocalTime t = core::rt().env().Now();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string("/CreationDate (D:") + buf + "+01'00')";
}

// The logo's samples as written into the image object: without a final
// end-of-file byte. Empty when there is no logo file or it cannot be read.
std::string ReadLogo() {
  auto file = core::rt().env().Open(kLogoFile, {platform::Access::kRead, platform::Share::kShared,
                                                platform::Disposition::kOpenExisting});
  if (!file.ok()) return "";
  auto size = (*file)->Size();
  // A failed Size gives an empty buffer and so no samples. A short read shrinks the buffer to the
  // bytes actually read.
  std::string data(size.ok() ? *size : 0, '\0');
  auto got = (*file)->ReadAt(0, std::span<char>(data.data(), data.size()));
  data.resize(got.ok() ? *got : 0);
  // Only one such byte, at the very end, is dropped.
  if (!data.empty() && data.back() == kEndOfFileByte) data.pop_back();
  return data;
}

void WriteWidths(DocumentWriter& w, std::string_view width) {
  // 224 codes (32..255), 14 lines of 16.
  std::string s = "/Widths [";
  // 14 lines of 16 make 224 widths, one for each code from /FirstChar 32 to /LastChar 255, all
  // with the same value.
  for (int line = 0; line < 14; ++line) {
    for (int k = 0; k < 16; ++k) {
      if (k > 0) s += ' ';
      s += width;
    }
    s += line == 13 ? "]\n" : "\n";
  }
  w.Put(s);
}

void WriteFont(DocumentWriter& w, int number, std::string_view name, std::string_view width) {
  w.Object(number);
  w.Lines({"<<", "/Type /Font", "/Subtype /Type1"});
  w.Line(std::string("/Name ") + std::string(name));
  w.Lines({"/BaseFont /CourierNew", "/FirstChar 32", "/LastChar 255"});
  WriteWidths(w, width);
  w.Lines({"/Encoding /StandardEncoding", "/FontDescriptor 8 0 R", ">>", "endobj"});
}

void WriteCrossReference(DocumentWriter& w) {
  const uint64_t xref = w.written();
  std::map<int, uint64_t> objects = w.offsets();
  // Object 0 is the head of the free list and is not in the writer's map. Adding it to the copy
  // makes the first run start at 0.
  objects[0] = 0;
  std::string s = "xref\n";
  for (auto it = objects.begin(); it != objects.end();) {
    auto end = it;
    int count = 0;
    // Counts the consecutive numbers that follow it. With objects 0, 1, 2, 3, 5, 7, 8, 9 and 301
    // the runs are "0 4", "5 1", "7 3" and "301 1".
    for (int next = it->first; end != objects.end() && end->first == next; ++end, ++next) ++count;
    s += std::to_string(it->first) + " " + std::to_string(count) + "\n";
    for (; it != end; ++it) {
      if (it->first == 0) {
        // Each entry is exactly 20 bytes, ending in CR LF, as the cross-reference format requires.
        s += "0000000000 65535 f\r\n";
      } else {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n", static_cast<unsigned long long>(it->second));
        s += entry;
      }
    }
  }
  w.Put(s);
  w.Lines({"trailer", "<<"});
  // One more than the highest object number, for example 302 when 301 is the highest.
  w.Line("/Size " + std::to_string(objects.rbegin()->first + 1));
  w.Lines({"/Info 1 0 R", "/Root 2 0 R",
           "/ID [<60D5E4C31CFA81ACB478908C755CBA6A><60D5E4C31CFA81ACB478908C755CBA6A>]", ">>", "startxref"});
  // The offset taken before the table was written, which is where "xref" begins.
  w.Line(std::to_string(xref));
  w.Line("%%EOF");
}

}  // namespace

// Page 100 is object 200. Page 101 is object 302 and its content is 303, so pages beyond 100 never
// meet 301 or the first blocks.
int PageObject(int n) { return n <= kPagesNumberedInBlocks ? 100 + n : 2 * n + 100; }
int ContentObject(int n) { return n <= kPagesNumberedInBlocks ? 200 + n : 2 * n + 101; }

std::string WritePdfDocument(std::string_view input, std::string_view name, int station) {
  platform::Env& env = core::rt().env();
  if (!env.FileExists("PDF")) (void)env.MakeDir("PDF");
  const std::string output = "PDF\\" + std::string(name) + ".PDF";

  std::string source(input);
  if (core::rt().suite().printer_kind.rfind("PACKARD", 0) != 0 &&
      platform::AsciiUpper(input).find("ROB\\") != std::string::npos) {
    std::string copy = "ROB\\PDF" + core::TwoDigitNumber(station) + ".TXT";
    CopyRewritingSizeCodes(input, copy);
    source = copy;
    ShowPdfMessage("Tworze " + output + " z " + copy, 2);
  } else {
    ShowPdfMessage("Tworze " + output, 1);
  }

  auto in = env.Open(source, {platform::Access::kRead, platform::Share::kShared,
                              platform::Disposition::kOpenExisting});
  // A failed open gives the reader a null file. The document then has no pages.
  LineReader reader(in.ok() ? in->get() : nullptr);

  const bool logo = env.FileExists(kLogoFile);
  LineState state;
  state.fapi = env.FileExists("FAPI.TXT");

  // Output printed from here until capture.End() goes into the document file, so the guard must
  // exist before the first Put.
  print::CaptureGuard capture(output);

  DocumentWriter w;
  w.Line("%PDF-1.4");
  w.Put("%\xC0\xC8\xCC\xD2\r\n");
  w.Object(1);
  w.Lines({"<<", "/Title (Faktura w formacie PDF)", "/Author (VORANT)", "/Creator (VORANT)",
           "/Producer (VAT TO PDF)"});
  w.Line(CreationDate());
  w.Lines({">>", "endobj"});

  int pages = 0;
  std::string content;
  // A new page starts only while lines remain. Once the reader reaches its end, ReadLine gives
  // empty lines, and these still fill the page's remaining baselines: a report of 61 lines gives a
  // second page with one line and 59 empty text objects.
  while (!reader.AtEnd()) {
    ++pages;
    content.clear();
    for (int y = kLinesFromY; y > kLowestY; y -= kLineStep) {
      std::string text = ConvertLine(state, PrepareLine(reader.ReadLine()));
      content += TextObjects(state, text, y);
    }
    const bool with_logo = logo && pages == 1;
    // The stream data runs from after the "stream" line's end (the content's
    // first byte) to the line end before "endstream".
    uint64_t length = content.size() - 1;
    // With the logo, the CR LF becomes stream data and the commands' final newline is the line end
    // instead, which adds 2 + size − 1 bytes.
    if (with_logo) length += 2 + kLogoCommands.size() - 1;

    w.Object(ContentObject(pages));
    w.Put("<< /Length" + RightAligned10(length) + ">>stream");
    w.Put(content);
    w.Put("\r\n");
    if (with_logo) w.Put(kLogoCommands);
    w.Lines({"endstream", "endobj"});

    w.Object(PageObject(pages));
    w.Lines({"<<", "/Type /Page", "/Parent 3 0 R", "/MediaBox [0 0 595 842]", "/Resources", "<<"});
    // Every page lists the image as a resource, but only page 1 draws it.
    if (logo) w.Lines({"/XObject", "<<", "/X2 6 0 R", ">>"});
    w.Lines({"/ProcSet [/PDF/Text]", "/Font", "<<", "/F1 7 0 R", "/F2 9 0 R", ">>", ">>"});
    w.Line("/Contents " + std::to_string(ContentObject(pages)) + " 0 R");
    w.Lines({">>", "endobj"});
  }

  w.Object(5);
  w.Lines({"106", "endobj"});
  WriteFont(w, 7, "/F1", "775");
  WriteFont(w, 9, "/F2", "467");
  w.Object(8);
  w.Lines({"<<", "/Type /FontDescriptor", "/FontName /CourierNew", "/Flags 35", "/FontBBox [0 -211 603 789]",
           "/StemV 301", "/ItalicAngle 0", "/CapHeight 789", "/Ascent 789", "/Descent -211", ">>", "endobj"});

  // /Length counts the samples without the newline added below, which ends the line before
  // "endstream".
  if (logo) {
    std::string samples = ReadLogo();
    w.Object(6);
    w.Lines({"<<", "/Type /XObject", "/Subtype /Image", "/ColorSpace /DeviceRGB"});
    w.Line("/Length " + RightAligned10(samples.size()));
    w.Lines({"/Width 659", "/Height 144", "/BitsPerComponent 8", ">>", "stream"});
    samples += '\n';
    w.Put(samples);
    w.Lines({"endstream", "endobj"});
  }

  // Written after all the pages, because /Count and /Kids need the final page count. The kids are
  // PageObject(1..pages) in order.
  w.Object(3);
  w.Lines({"<<", "/Type /Pages"});
  w.Line("/Count " + std::to_string(pages));
  std::string kids = "/Kids [";
  for (int n = 1; n <= pages; ++n) {
    if (n > 1) kids += ' ';
    kids += std::to_string(PageObject(n)) + " 0 R";
  }
  w.Line(kids + "]");
  w.Lines({">>", "endobj"});

  w.Object(2);
  w.Lines({"<<", "/Type /Catalog", "/Pages 3 0 R", "/ViewerPreferences 301 0 R", ">>", "endobj"});
  w.Object(kViewerPreferences);
  w.Lines({"<<", "/Type /ViewerPreferences", ">>", "endobj"});

  // Must come last, because it needs every object's offset and the byte count up to this point.
  WriteCrossReference(w);

  (void)capture.End();
  return output;
}

}  // namespace skelbo2::pdf
