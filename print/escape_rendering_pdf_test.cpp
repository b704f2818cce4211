// Rendering reports onto real pages: the Cairo page devices write the PDF
// document that would go to the queue, and poppler's tools read it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/headless_session.h"
#include "platform/page_printer.h"
#include "print/escape_rendering.h"
#include "print/escape_rendering_test_fixture.h"

namespace skelbo2::print {
namespace {

namespace fs = std::filesystem;
using testing::FirstWordX;
using testing::Shell;

// Strips trailing blanks and form feeds, and a leading form feed, from each line of pdftotext
// output and drops empty lines, so page breaks do not change the list.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    if (!line.empty() && line.front() == '\f') line.erase(0, 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class RenderTextFilePdfTest : public testing::RenderFolderTest {
 protected:
  // Renders bytes into out.pdf; true when the document was written.
  bool Render(const std::string& bytes, int margin = 0) {
    // The file is written in lower case; RenderTextFile is given RAPORT.TXT and must find it.
    std::ofstream("raport.txt", std::ios::binary | std::ios::trunc) << bytes;
    // The old document goes first, so the existence check below tells whether this render wrote
    // one.
    fs::remove(pdf());
    auto devices = platform::MakePdfFilePageDevices(pdf());
    RenderTextFile("RAPORT.TXT", "", margin, 0, 999999, *devices);
    return fs::exists(pdf());
  }
  std::string pdf() const { return temp_.Path("out.pdf"); }
  std::string Info() { return Shell("pdfinfo '" + pdf() + "' 2>/dev/null"); }
  int Pages() {
    std::smatch m;
    std::string info = Info();
    // -1 when pdfinfo reports no page count, as when no document was written.
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }
};

// "Za" z-dot o-acute l-stroke c-acute ... in code page 852.
const char* const kPolish = "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4 \x8D\xA4\x9D";
const char* const kPolishUtf8 = "Zażółć gęślą jaźń ŹĄŁ";

TEST_F(RenderTextFilePdfTest, ReportWithPolishLettersReadsBackInOrderOnA4Pages) {
  std::string report;
  std::vector<std::string> expected;
  for (int i = 1; i <= 150; ++i) {
    // A bold number, then the Polish text, then z BS ".": on a small z a "." selects the dot
    // above, so it prints ż.
    report += "\x1B(s3B" + std::to_string(i) + "\x1B(s0B " + kPolish + " z\x08.\r\n";
    expected.push_back(std::to_string(i) + " " + kPolishUtf8 + " ż");
  }
  ASSERT_TRUE(Render(report));
  std::string info = Info();
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Win32Prn(Doc name in Printer Properties)"), std::string::npos) << info;
  // 150 lines are 67 + 67 + 16.
  EXPECT_EQ(Pages(), 3);  // 67 lines a page
  EXPECT_EQ(SplitLines(Shell("pdftotext -layout '" + pdf() + "' - 2>/dev/null")), expected);
}

TEST_F(RenderTextFilePdfTest, CourierNewIsDrawnWithAMetricCompatibleFace) {
  // The weight escape selects 600 and the slant escape italic, so the regular, bold and italic
  // faces must each be embedded.
  ASSERT_TRUE(Render("ABC \x1B(s3Bbold\x1B(s0B \x1B(s1Sitalic\r\n"));
  std::string fonts = Shell("pdffonts '" + pdf() + "' 2>/dev/null");
  EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono-Italic"), std::string::npos) << fonts;
}

TEST_F(RenderTextFilePdfTest, MarginOfSevenMovesTheText84DevicePixels) {
  ASSERT_TRUE(Render("POZYCJA\r\n"));
  const double x0 = FirstWordX(pdf());
  // x0 is read before this render overwrites out.pdf.
  ASSERT_TRUE(Render("POZYCJA\r\n", 7));
  const double x7 = FirstWordX(pdf());
  // 84 device pixels at 600 per inch are 10.08 points; the text starts at the
  // printable area's offset plus the left margin, 200 pixels = 24 points.
  EXPECT_NEAR(x0, 24.0, 0.5);
  EXPECT_NEAR(x7 - x0, 84 * 72.0 / 600, 0.05);
}

TEST_F(RenderTextFilePdfTest, TenCharactersPerInchAndTwentyAfterThePitchEscape) {
  // The first line uses the initial pitch and the escape changes it for the second; neither line
  // has a blank, so each is one word.
  ASSERT_TRUE(Render("0123456789X\r\n\x1B(s20H0123456789Y\r\n"));
  std::string html = Shell("pdftotext -bbox '" + pdf() + "' - 2>/dev/null");
  // Captures each word's xMin and xMax, whose difference is its width in points.
  std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"");
  std::vector<double> widths;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
    widths.push_back(std::stod((*it)[2]) - std::stod((*it)[1]));
  ASSERT_EQ(widths.size(), 2u) << html;
  EXPECT_NEAR(widths[0], 11 * 7.2, 0.3);  // 11 characters of 1/10 inch
  EXPECT_NEAR(widths[1], 11 * 3.6, 0.3);  // 11 characters of 1/20 inch
}

TEST_F(RenderTextFilePdfTest, FormFeedsMakePagesButNotOneAtTheEnd) {
  // The first FF is followed by 16 bytes and the second by 10, both more than 7, so each starts a
  // page; the last FF has only CR LF after it and starts none.
  ASSERT_TRUE(Render("ONE\r\n\x0C" "TWO\r\n\x0C" "THREE\r\n\x0C" "\r\n"));
  EXPECT_EQ(Pages(), 3);
}

TEST_F(RenderTextFilePdfTest, EmptyReportMakesNoDocument) {
  EXPECT_FALSE(Render(""));
  // Blank lines give only empty text ranges, so nothing is drawn and no file appears.
  EXPECT_FALSE(Render("\r\n\r\n"));
}

TEST_F(RenderTextFilePdfTest, BitmapIsDrawnStretched) {
  std::string bmp = "BM";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le32(62); le32(0); le32(54); le32(40); le32(1); le32(1);
  bmp += std::string("\x01\x00\x18\x00", 4);
  le32(0); le32(4); le32(0); le32(0); le32(0); le32(0);
  bmp += std::string("\x00\x00\xFF\x00", 4);  // one red pixel
  ASSERT_EQ(bmp.size(), 58u);
  bmp += std::string(4, '\0');
  std::ofstream("logo.bmp", std::ios::binary) << bmp;
  // The six fields are I, the file name, x and y of 100 and a size of 600 x 250 device pixels;
  // pdfimages lists the image at its own one-pixel size, so it is stretched by where it is placed.
  ASSERT_TRUE(Render("\x1BI;logo.bmp;100;100;600;250\r\nTEXT\r\n"));
  std::string images = Shell("pdfimages -list '" + pdf() + "' 2>/dev/null");
  EXPECT_NE(images.find("image       1     1"), std::string::npos) << images;
}

}  // namespace
}  // namespace skelbo2::print
