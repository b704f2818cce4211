// Whole documents: bytes, structure, and what PDF tools make of them.
#include "pdf/pdf_document.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "pdf/pdf_line.h"
#include "pdf/pdf_test_dir.h"
#include "print/output.h"

namespace skelbo2::pdf {
namespace {

using testing::HaveTool;
using testing::PassesQpdfCheck;
using testing::RunTool;

// What CheckStructure found: each run's head line, the trailer's /Size, and the number of in-use
// entries.
struct Structure {
  std::vector<std::string> runs;  // "first count" of each cross-reference run
  int size = 0;
  int objects = 0;
};

// Checks what every reader relies on: startxref points at "xref", every entry
// at the first byte of its object's line, every object is listed, every
// stream's /Length is the count of bytes between the line end after "stream"
// and the line end before "endstream".
Structure CheckStructure(const std::string& pdf) {
  Structure s;
  // The last "startxref" in the file. The number after its 10 bytes is the offset of the table.
  size_t sx = pdf.rfind("startxref\n");
  EXPECT_NE(sx, std::string::npos);
  if (sx == std::string::npos) return s;
  uint64_t xref = std::stoull(pdf.substr(sx + 10));
  EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");

  size_t pos = xref + 5;
  int listed = 0;
  // Each run is a head line "first count" followed by count entries of 20 bytes each. Reading
  // stops at "trailer".
  while (pdf.compare(pos, 8, "trailer\n") != 0 && pos < pdf.size()) {
    size_t eol = pdf.find('\n', pos);
    std::string head = pdf.substr(pos, eol - pos);
    s.runs.push_back(head);
    int first = std::stoi(head), count = std::stoi(head.substr(head.find(' ') + 1));
    pos = eol + 1;
    for (int k = 0; k < count; ++k, pos += 20) {
      std::string entry = pdf.substr(pos, 20);
      int obj = first + k;
      if (obj == 0) {
        EXPECT_EQ(entry, "0000000000 65535 f\r\n");
        continue;
      }
      ++listed;
      EXPECT_EQ(entry.substr(10), " 00000 n\r\n");
      uint64_t off = std::stoull(entry.substr(0, 10));
      std::string line = std::to_string(obj) + " 0 obj\n";
      EXPECT_EQ(pdf.compare(off, line.size(), line), 0) << "object " << obj;
      // The byte before the object must be a newline, so the entry points at the start of a line
      // and not into a longer number: "1 0 obj" inside "301 0 obj" would fail here.
      EXPECT_EQ(pdf[off - 1], '\n') << "object " << obj;
    }
  }
  // Searched from the end of the table, so this finds the trailer's /Size.
  size_t size_at = pdf.find("/Size ", pos);
  s.size = std::stoi(pdf.substr(size_at + 6));

  // Every object line is listed.
  int found = 0;
  // Counts every object header in the text. The count equals the in-use entries only when no
  // object is left out of the table.
  for (size_t at = pdf.find(" 0 obj\n"); at != std::string::npos; at = pdf.find(" 0 obj\n", at + 1)) ++found;
  EXPECT_EQ(found, listed);
  s.objects = listed;

  for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
    // "stream\n" also matches at the end of "endstream\n", and those matches are skipped.
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    // The nearest /Length before the keyword belongs to this stream's own dictionary.
    size_t len_at = pdf.rfind("/Length", at);
    uint64_t length = std::stoull(pdf.substr(len_at + 7));
    size_t data = at + 7;
    size_t end = pdf.find("endstream\n", data);
    // Strips the line end before "endstream", which is either a newline or a CR LF.
    if (pdf[end - 1] == '\n') --end;
    if (pdf[end - 1] == '\r') --end;
    EXPECT_EQ(end - data, length) << "stream at " << at;
  }
  return s;
}

class PdfDocumentTest : public testing::PdfFolderTest {
 protected:
  // Converts bytes as report "IN.TXT" into "PDF\<name>.PDF" and returns the document.
  std::string Convert(const std::string& report, const std::string& name = "OUT") {
    // The test relies on the env mapping "IN.TXT" to the host file "in.txt".
    WriteFileBytes("in.txt", report);
    EXPECT_EQ(WritePdfDocument("IN.TXT", name, 1), "PDF\\" + name + ".PDF");
    return ReadFileBytes(runtime_.env().MapName("PDF\\" + name + ".PDF"));
  }
  static std::string Lines(int n, const std::string& prefix = "line ") {
    std::string s;
    for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\r\n";
    return s;
  }
  static void ExpectValid(const std::string& path) {
    if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    EXPECT_TRUE(PassesQpdfCheck(path));
  }
  std::string Host(const std::string& name) { return runtime_.env().MapName(name); }
  // The exact text object the converter is expected to produce for a line: font, size, x, y and
  // the escaped text. Each one begins with a newline.
  static std::string Obj(std::string_view font, int size, std::string_view x, int y, std::string_view text) {
    return "\n  BT\n    " + std::string(font) + " " + std::to_string(size) + " Tf\n     " + std::string(x) + " " +
           std::to_string(y) + " Td\n (" + std::string(text) + ") Tj\n  ET";
  }
};

// Builds the same /Widths block as WriteWidths, as expected bytes.
std::string Widths(const char* w) {
  std::string s = "/Widths [";
  for (int l = 0; l < 14; ++l) {
    for (int k = 0; k < 16; ++k) s += (k ? " " : "") + std::string(w);
    s += l == 13 ? "]\n" : "\n";
  }
  return s;
}

TEST_F(PdfDocumentTest, EmptyInputGivesExactDocumentWithoutPages) {
  // An empty report gives no pages and no content streams, only objects 1, 2, 3, 5, 7, 8, 9 and
  // 301.
  std::string pdf = Convert("");
  const std::string expected_head =
      "%PDF-1.4\n%\xC0\xC8\xCC\xD2\r\n"
      "1 0 obj\n<<\n/Title (Faktura w formacie PDF)\n/Author (VORANT)\n/Creator (VORANT)\n"
      "/Producer (VAT TO PDF)\n/CreationDate (D:20240305140709+01'00')\n>>\nendobj\n"
      "5 0 obj\n106\nendobj\n"
      "7 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F1\n/BaseFont /CourierNew\n/FirstChar 32\n"
      "/LastChar 255\n" +
      Widths("775") +
      "/Encoding /StandardEncoding\n/FontDescriptor 8 0 R\n>>\nendobj\n"
      "9 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F2\n/BaseFont /CourierNew\n/FirstChar 32\n"
      "/LastChar 255\n" +
      Widths("467") +
      "/Encoding /StandardEncoding\n/FontDescriptor 8 0 R\n>>\nendobj\n"
      "8 0 obj\n<<\n/Type /FontDescriptor\n/FontName /CourierNew\n/Flags 35\n/FontBBox [0 -211 603 789]\n"
      "/StemV 301\n/ItalicAngle 0\n/CapHeight 789\n/Ascent 789\n/Descent -211\n>>\nendobj\n"
      "3 0 obj\n<<\n/Type /Pages\n/Count 0\n/Kids []\n>>\nendobj\n"
      "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n/ViewerPreferences 301 0 R\n>>\nendobj\n"
      "301 0 obj\n<<\n/Type /ViewerPreferences\n>>\nendobj\n";
  ASSERT_EQ(pdf.substr(0, expected_head.size()), expected_head);
  // Offsets of objects 1, 2, 3, 5, 7, 8, 9 and 301 counted in the text above.
  auto at = [&](const std::string& obj) { return expected_head.find("\n" + obj + " 0 obj\n") + 1; };
  char xref[512];
  // Expected runs: 0..3 (4 entries), 5, 7..9 and 301. startxref equals the length of the head,
  // because the table follows object 301 directly.
  std::snprintf(xref, sizeof xref,
                "xref\n0 4\n0000000000 65535 f\r\n%010zu 00000 n\r\n%010zu 00000 n\r\n%010zu 00000 n\r\n"
                "5 1\n%010zu 00000 n\r\n7 3\n%010zu 00000 n\r\n%010zu 00000 n\r\n%010zu 00000 n\r\n"
                "301 1\n%010zu 00000 n\r\n",
                at("1"), at("2"), at("3"), at("5"), at("7"), at("8"), at("9"), at("301"));
  const std::string tail = std::string(xref) +
                           "trailer\n<<\n/Size 302\n/Info 1 0 R\n/Root 2 0 R\n"
                           "/ID [<60D5E4C31CFA81ACB478908C755CBA6A><60D5E4C31CFA81ACB478908C755CBA6A>]\n>>\n"
                           "startxref\n" +
                           std::to_string(expected_head.size()) + "\n%%EOF\n";
  EXPECT_EQ(pdf.substr(expected_head.size()), tail);
  CheckStructure(pdf);
  ExpectValid(Host("PDF\\OUT.PDF"));
}

TEST_F(PdfDocumentTest, OnePageOfSixtyLines) {
  std::string pdf = Convert(Lines(60));
  Structure s = CheckStructure(pdf);
  // The page and its content are objects 101 and 201. Neither has a neighbour, so each forms its
  // own run.
  EXPECT_EQ(s.runs, (std::vector<std::string>{"0 4", "5 1", "7 3", "101 1", "201 1", "301 1"}));
  EXPECT_EQ(s.size, 302);
  EXPECT_NE(pdf.find("/Count 1\n/Kids [101 0 R]\n"), std::string::npos);

  // The content stream: 60 lines from y = 820 down by 13, the last at 53.
  std::string content;
  // Plain lines use /F2 at size 8 with x at 22. The sixtieth lands at 820 − 59·13 = 53.
  for (int i = 1, y = 820; i <= 60; ++i, y -= 13) content += Obj("/F2", 8, "22", y, "line " + std::to_string(i));
  // /Length is content.size() − 1, padded to 10 columns, because the first object's leading
  // newline ends the "stream" line.
  std::string stream = "201 0 obj\n<< /Length" + std::string(10 - std::to_string(content.size() - 1).size(), ' ') +
                       std::to_string(content.size() - 1) + ">>stream" + content + "\r\nendstream\nendobj\n" +
                       "101 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 595 842]\n/Resources\n<<\n"
                       "/ProcSet [/PDF/Text]\n/Font\n<<\n/F1 7 0 R\n/F2 9 0 R\n>>\n>>\n/Contents 201 0 R\n>>\nendobj\n";
  EXPECT_NE(pdf.find(stream), std::string::npos);
  ExpectValid(Host("PDF\\OUT.PDF"));
}

TEST_F(PdfDocumentTest, SixtyOneLinesGiveTwoPages) {
  std::string pdf = Convert(Lines(61));
  Structure s = CheckStructure(pdf);
  // Two pages give consecutive numbers 101 and 102 and contents 201 and 202, so each pair forms a
  // run of 2.
  EXPECT_EQ(s.runs, (std::vector<std::string>{"0 4", "5 1", "7 3", "101 2", "201 2", "301 1"}));
  EXPECT_EQ(s.size, 302);
  EXPECT_NE(pdf.find("/Count 2\n/Kids [101 0 R 102 0 R]\n"), std::string::npos);
  // Page 2: the 61st line, then 59 empty text objects.
  std::string page2 = Obj("/F2", 8, "22", 820, "line 61");
  // From 807 while y stays above 40 gives 59 values, down to 53.
  for (int y = 807; y > 40; y -= 13) page2 += Obj("/F2", 8, "22", y, "");
  EXPECT_NE(pdf.find(">>stream" + page2 + "\r\nendstream\n"), std::string::npos);
  ExpectValid(Host("PDF\\OUT.PDF"));
  if (HaveTool("pdftotext")) {
    std::string text = RunTool("pdftotext -layout '" + Host("PDF\\OUT.PDF") + "' -");
    EXPECT_NE(text.find("line 1\n"), std::string::npos);
    EXPECT_NE(text.find("line 61"), std::string::npos);
    // pdftotext separates pages with a form feed.
    EXPECT_NE(text.find('\f'), std::string::npos);  // two pages
  }
}

TEST_F(PdfDocumentTest, AccentsBracesAndBackslashesReadBack) {
  // "Zazolc gesla jazn" with its Polish letters, a path ending in a backslash, parentheses.
  std::string report = "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4\r\nC:\\KAT\\\r\n(x) \\101\r\n";
  std::string pdf = Convert(report);
  // Backslashes are doubled inside the PDF string.
  EXPECT_NE(pdf.find(" (C:\\\\KAT\\\\) Tj"), std::string::npos);
  // Parentheses become braces. The backslash is doubled, so "\101" is not read as an octal escape.
  EXPECT_NE(pdf.find(" ({x} \\\\101) Tj"), std::string::npos);
  CheckStructure(pdf);
  ExpectValid(Host("PDF\\OUT.PDF"));
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string text = RunTool("pdftotext -raw '" + Host("PDF\\OUT.PDF") + "' -");
  EXPECT_NE(text.find("Zazo\xC5\x82" "c gesla jazn"), std::string::npos) << text;  // the stroked l is a glyph
  EXPECT_NE(text.find("C:\\KAT\\"), std::string::npos) << text;
  EXPECT_NE(text.find("{x} \\101"), std::string::npos) << text;
}

TEST_F(PdfDocumentTest, LogoOnPageOneAndInEveryPagesResources) {
  // 659 × 144 pixels × 3 bytes of RGB is 284688 bytes, the /Length expected below.
  std::string logo(659 * 144 * 3, '\x40');
  logo += '\x1A';  // an end-of-file byte is not part of the image
  WriteFileBytes("logo.data", logo);
  std::string pdf = Convert(Lines(61));
  CheckStructure(pdf);
  const std::string commands = "1. 0. 0. 1. 10. 684. cm\nq\n1 0 0 1 0 30 cm\n580 0 0 127 0 0 cm\n/X2 Do\nQ\n";
  // The commands follow the CR LF of page 1's content stream in object 201, right before page
  // object 101.
  EXPECT_NE(pdf.find("\r\n" + commands + "endstream\nendobj\n101 0 obj\n"), std::string::npos);
  // Nothing from object 202 onward holds the commands.
  EXPECT_EQ(pdf.find(commands, pdf.find("202 0 obj")), std::string::npos);  // page 1 only
  size_t resources = 0;
  for (size_t at = pdf.find("/XObject\n<<\n/X2 6 0 R\n>>\n"); at != std::string::npos;
       at = pdf.find("/XObject\n<<\n/X2 6 0 R\n>>\n", at + 1))
    ++resources;
  // Both pages, objects 101 and 102, list the image.
  EXPECT_EQ(resources, 2u);
  std::string image = "6 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/ColorSpace /DeviceRGB\n/Length     284688\n"
                      "/Width 659\n/Height 144\n/BitsPerComponent 8\n>>\nstream\n" +
                      logo.substr(0, 284688) + "\nendstream\nendobj\n3 0 obj\n";
  EXPECT_NE(pdf.find(image), std::string::npos);
  Structure s = CheckStructure(pdf);
  // With object 6 present, 5 through 9 join into one run of five.
  EXPECT_EQ(s.runs, (std::vector<std::string>{"0 4", "5 5", "101 2", "201 2", "301 1"}));
  ExpectValid(Host("PDF\\OUT.PDF"));
}

TEST_F(PdfDocumentTest, PagesBeyondOneHundredCollideWithNothing) {
  // 9000 lines fill exactly 150 pages of 60 lines each.
  std::string pdf = Convert(Lines(150 * 60));
  Structure s = CheckStructure(pdf);
  // Pages 1..100: 101..200, contents 201..300, 301; pages 101..150: 302..401.
  EXPECT_EQ(s.runs, (std::vector<std::string>{"0 4", "5 1", "7 3", "101 301"}));
  EXPECT_EQ(s.size, 402);
  EXPECT_NE(pdf.find("/Count 150\n"), std::string::npos);
  // Page 100 is object 200, and then page 101 is 302 and page 102 is 304.
  EXPECT_NE(pdf.find("199 0 R 200 0 R 302 0 R 304 0 R"), std::string::npos);
  // The content of page 150 is 2·150 + 101 = 401.
  EXPECT_NE(pdf.find("\n/Contents 401 0 R\n"), std::string::npos);
  EXPECT_EQ(PageObject(100), 200);
  EXPECT_EQ(ContentObject(100), 300);
  EXPECT_EQ(PageObject(101), 302);
  EXPECT_EQ(ContentObject(101), 303);
  ExpectValid(Host("PDF\\OUT.PDF"));
  if (HaveTool("pdftotext")) {
    std::string last = RunTool("pdftotext -f 150 -l 150 '" + Host("PDF\\OUT.PDF") + "' -");
    EXPECT_NE(last.find("line 8941"), std::string::npos);
    EXPECT_NE(last.find("line 9000"), std::string::npos);
  }
}

TEST_F(PdfDocumentTest, RenderedPageIsA4) {
  Convert(Lines(3));
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // At 72 dpi one pixel is one point, so the image size equals the MediaBox, 595 by 842.
  std::string cmd = "pdftoppm -r 72 -png -f 1 -l 1 '" + Host("PDF\\OUT.PDF") + "' page";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string png;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".png") png = ReadFileBytes(e.path().string());
  ASSERT_GT(png.size(), 24u);
  // Reads a big-endian 32-bit value. The PNG header holds the width at byte 16 and the height at
  // byte 20.
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 595u);
  EXPECT_EQ(be32(20), 842u);
}

TEST_F(PdfDocumentTest, CreateErrorForAFolderThatDoesNotExist) {
  WriteFileBytes("in.txt", "x\r\n");
  std::vector<core::ErrorRecord> raised;
  // Each raised error is recorded and answered with Default, so writing goes on with nothing
  // created.
  runtime_.set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    return core::ErrorAnswer::kDefault;
  });
  // The default name of "DIBALRMS\TX.TXT" names a folder inside "PDF".
  EXPECT_EQ(WritePdfDocument("IN.TXT", "LRMS\\TX", 1), "PDF\\LRMS\\TX.PDF");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].subsystem, "TERM");
  EXPECT_EQ(raised[0].subcode, 2014);
  EXPECT_EQ(raised[0].description, "Create error");
  EXPECT_EQ(raised[0].file_name, "PDF\\LRMS\\TX.PDF");
  EXPECT_FALSE(std::filesystem::exists("pdf/lrms"));
  EXPECT_TRUE(std::filesystem::is_empty("pdf"));
}

TEST_F(PdfDocumentTest, RobReportsAreRewrittenFirst) {
  std::filesystem::create_directory("rob");
  // ESC "3" 0x1E switches rewriting on, and ESC "!!" becomes kBigFont in the copy.
  WriteFileBytes("rob/wydruk01.prn", "\x1b\x33\x1e\x1b!!DUZY\r\nmaly\r\n");
  EXPECT_EQ(WritePdfDocument("ROB\\WYDRUK01.PRN", "W", 3), "PDF\\W.PDF");
  // The copy is named for station 3. The second line has no codes and passes through unchanged,
  // ended by CR LF.
  EXPECT_EQ(ReadFileBytes("rob/pdf03.txt"), std::string(kBigFont) + "DUZY\r\nmaly\r\n");
  std::string pdf = ReadFileBytes("pdf/w.pdf");
  // The big-font line is drawn with /F1 at size 16, and the following line keeps that font and
  // size.
  EXPECT_NE(pdf.find(Obj("/F1", 16, "22", 820, "DUZY") + Obj("/F1", 16, "22", 807, "maly")), std::string::npos);
  ExpectValid(Host("PDF\\W.PDF"));

  // Printers of the PACKARD kind take the report as it is.
  runtime_.suite().printer_kind = "PACKARD 4000";
  std::filesystem::remove("rob/pdf03.txt");
  WritePdfDocument("ROB\\WYDRUK01.PRN", "W", 3);
  EXPECT_FALSE(std::filesystem::exists("rob/pdf03.txt"));
}

TEST_F(PdfDocumentTest, OpensNoPrinterAfterAnEndedCapture) {
  // A report capture has just ended: the next switch of printer output to on
  // without a file would open the default printer.
  std::vector<std::string> opened;
  // Records each device name that is opened and opens nothing.
  print::SetDeviceOpener([&](std::string_view name) -> std::unique_ptr<print::OutputSink> {
    opened.emplace_back(name);
    return nullptr;
  });
  // Printer output is off with no printer file, as an ended capture leaves it.
  print::SetPrinterFile("");
  print::SetPrinterOutput(false);
  std::string pdf = Convert("x\r\n");
  EXPECT_EQ(opened, std::vector<std::string>{"PDF\\OUT.PDF"});  // asked only for the document itself
  EXPECT_NE(pdf.find("%%EOF\n"), std::string::npos);
  // After the capture, console output is back on and printer output is off.
  EXPECT_TRUE(print::ConsoleOutput());
  EXPECT_FALSE(print::PrinterOutput());
}

}  // namespace
}  // namespace skelbo2::pdf
