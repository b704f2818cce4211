// Rendering report files on a recording page printer: every call the
// rendering makes, with its arguments, against the file's bytes.
#include "print/escape_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_session.h"
#include "core/error.h"
#include "print/escape_rendering_test_fixture.h"
#include "testkit/recording_page_devices.h"

namespace skelbo2::print {
namespace {

using Lines = std::vector<std::string>;

// A 2 x 2 24-bit bitmap (bottom-up), 70 bytes.
std::string TinyBitmap() {
  std::string b = "BM";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  le32(70); le32(0); le32(54);
  le32(40); le32(2); le32(2); le16(1); le16(24); le32(0); le32(16); le32(2835); le32(2835); le32(0); le32(0);
  b += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // red, white + padding
  b += std::string("\xFF\x00\x00\x00\x00\x00\x00\x00", 8);  // blue, black + padding
  return b;
}

// Renders through recording page devices passed in directly; each call they get is kept as a
// string such as "text 100,200 TWO", holding x, y and the drawn bytes.
class RenderTextFileTest : public testing::RenderFolderTest {
 protected:
  // Written before every test so the bitmap cases find a real image.
  void SetUp() override { WriteFileBytes("logo.bmp", TinyBitmap()); }

  // Prints bytes as the report "RAPORT.TXT"; returns the text calls.
  Lines Print(const std::string& bytes, int margin = 0, long first = 0, long last = 999999) {
    WriteFileBytes("raport.txt", bytes);
    // pages_ keeps the calls of earlier renders too, so tests that print twice clear pages_.calls
    // in between.
    RenderTextFile("RAPORT.TXT", "LPT1", margin, first, last, pages_);
    return pages_.Calls("text");
  }
  // Every call after the document started.
  Lines AfterStart() const {
    // rfind at 0 is a prefix test; when no document was started the list is empty.
    auto it = std::find_if(pages_.calls.begin(), pages_.calls.end(),
                           [](const std::string& c) { return c.rfind("startdoc", 0) == 0; });
    return it == pages_.calls.end() ? Lines{} : Lines(it + 1, pages_.calls.end());
  }
  // All drawn text joined, positions dropped.
  std::string AllText() const {
    std::string all;
    // find(' ', 5) skips "text " and lands on the space after the coordinates; for "text 100,200
    // TWO" that is 12, leaving "TWO".
    for (const auto& c : pages_.Calls("text")) all += c.substr(c.find(' ', 5) + 1);
    return all;
  }
  // The page height that leaves room for exactly two lines (top margin 100,
  // line height 100: the bottom limit is the page height minus 200).
  void TwoLinesPerPage() { pages_.geometry.page_height = 550; }

  // Also carries the settings the tests change: geometry, has_default, fail_start_doc and
  // fail_end_doc.
  testkit::RecordingPageDevices pages_;
};

// Selected when the printer is created, before startdoc, and again after each startpage or reset
// escape when nothing else differs.
const char* const kInitialFont = "font Courier New h=100 w=60 weight=400 italic=0 underline=0";

// --- The escape language, overstrikes and control bytes: one table -------------

struct Case {
  const char* name;
  std::string bytes;
  Lines expected;  // every call after "startdoc"
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RenderCase : public RenderTextFileTest, public ::testing::WithParamInterface<Case> {};

// Compares every call after startdoc, enddoc included, so an extra font call or a missing page
// break also fails.
TEST_P(RenderCase, CallsMade) {
  Print(GetParam().bytes);
  EXPECT_EQ(AfterStart(), GetParam().expected);
}

// Characters are 60 pixels wide at the initial 10 per inch, so after ABC the next text starts at
// 100 + 3 x 60 = 280. In DotMatrixEscapeIsText the group is "!" plus byte 1 and its terminator D
// matches no group, so ESC and byte 1 print as spaces. In CrRightAfterFf the FF has 9 bytes after
// it, more than 7, so a page starts, and the CR and LF after it print as two spaces. A LF alone
// ends no line. After "(0" the terminator N is not U, so it is text.
const Case kCases[] = {
    {"FfAtTheEndStartsNoPage", "ONE\r\nTWO\r\nTHREE\r\n\x0C",
     {"text 100,100 ONE", "text 100,200 TWO", "text 100,300 THREE", "enddoc"}},
    {"FfWithMoreThanSevenBytesAfterStartsAPage", "ONE\x0C" "12345678",
     {"text 100,100 ONE", "endpage", "startpage", kInitialFont, "text 100,100 12345678", "enddoc"}},
    {"CrRightAfterFfIsTextAndItsLfToo", "A\x0C\r\nB2345678",
     {"text 100,100 A", "endpage", "startpage", kInitialFont, "text 100,100   B2345678", "enddoc"}},
    {"UnterminatedLastLinePrints", "ONE\r\nTWO", {"text 100,100 ONE", "text 100,200 TWO", "enddoc"}},
    {"DotMatrixEscapeIsText", "ABC\x1B!\x01" "DEF", {"text 100,100 ABC", "text 280,100  ! DEF", "enddoc"}},
    {"PitchWithADecimalPointIsText", "\x1B(s16.67HX", {"text 100,100  (s16.67HX", "enddoc"}},
    {"PitchSelectsWidth", "\x1B(s20HA\x1B(s0HB",
     {"font Courier New h=100 w=30 weight=400 italic=0 underline=0", "text 100,100 A",
      "font Courier New h=100 w=0 weight=400 italic=0 underline=0", "text 130,100 B", "enddoc"}},
    {"HeightKeepsPitch", "\x1B(s20H\x1B(s6VA",
     {"font Courier New h=100 w=30 weight=400 italic=0 underline=0",
      "font Courier New h=50 w=30 weight=400 italic=0 underline=0", "text 100,100 A", "enddoc"}},
    {"UnderlineForms", "A\x1B&d1DB\x1B&d0DC\x1B&d1DD\x1B&d@E\x1B&d2DF",
     {"text 100,100 A", "font Courier New h=100 w=60 weight=400 italic=0 underline=1", "text 160,100 B",
      kInitialFont, "text 220,100 C", "font Courier New h=100 w=60 weight=400 italic=0 underline=1",
      "text 280,100 D", kInitialFont, "text 340,100 E", kInitialFont, "text 400,100 F", "enddoc"}},
    {"WeightSixHundredAndBack", "A\x1B(s3BB\x1B(s0BC",
     {"text 100,100 A", "font Courier New h=100 w=60 weight=600 italic=0 underline=0", "text 160,100 B",
      kInitialFont, "text 220,100 C", "enddoc"}},
    {"LandscapeRequestChangesNothing", "\x1B&l1OX", {"text 100,100 X", "enddoc"}},
    {"SymbolSetConsumedOtherTerminatorIsText", "\x1B(10UA\x1B(0NB",
     {"text 100,100 A", "text 160,100  (0NB", "enddoc"}},
    {"IgnoredSequencesAreConsumed", "\x1B&k2GA\x1B(s0PB\x1B(s4099TC\x1B(s2QD",
     {"text 100,100 A", "text 160,100 B", "text 220,100 C", "text 280,100 D", "enddoc"}},
    {"LowerCaseTerminatorIsText", "\x1B(s3bX", {"text 100,100  (s3bX", "enddoc"}},
    {"OverstrikeLetters", "Z\x08.z\x08.x\x08'Ka\x08,t",
     {"text 100,100 Ź", "text 160,100 ż", "text 220,100 x'", "text 340,100 K", "text 400,100 ą",
      "text 460,100 t", "enddoc"}},
    {"OverstrikeZWithOtherAccents", "Z\x08'z\x08'", {"text 100,100 Ż", "text 160,100 ź", "enddoc"}},
    {"TabIsOneSpace", "A\tB", {"text 100,100 A B", "enddoc"}},
    {"LfOnlyFileIsOneLine", "ONE\nTWO\n", {"text 100,100 ONE TWO ", "enddoc"}},
    {"CodePageBytesPassUnchanged", "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5", {"text 100,100 Zażółć gęślą", "enddoc"}},
    {"BitmapLineConsumesItsLineEnd", "\x1BI;logo.bmp;100;100;600;250\r\nNEXT\r\nLAST",
     {"bitmap 100,100 600x250 of 2x2", "text 100,100 NEXT", "text 100,200 LAST", "enddoc"}},
    {"BitmapWithTooFewFieldsDrawsNothing", "A\x1BI;logo.bmp;100;100\r\nB",
     {"text 100,100 A", "text 160,100 B", "enddoc"}},
    {"BitmapOfAFileThatIsNoBitmapDrawsNothing", "A\x1BI;raport.txt;1;2;3;4\r\nB",
     {"text 100,100 A", "text 160,100 B", "enddoc"}},
};

// Each test is named after its case, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(Bytes, RenderCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// --- Document, margins and pages -------------------------------------------------

TEST_F(RenderTextFileTest, OpensPortraitA4OneCopyAndNamesTheDocument) {
  // The printer is opened with form 9, portrait and one copy, the initial font is selected, and
  // only then does the document start.
  Print("X");
  ASSERT_GE(pages_.calls.size(), 3u);
  EXPECT_EQ(pages_.calls[0], "open LPT1 form=9 landscape=0 copies=1");
  EXPECT_EQ(pages_.calls[1], kInitialFont);
  EXPECT_EQ(pages_.calls[2], "startdoc Win32Prn(Doc name in Printer Properties)");
}

TEST_F(RenderTextFileTest, MarginMovesEveryLineTwelvePixelsPerColumn) {
  // The left margin of 100 moves by 12 x 5 = 60 to 160, and every line keeps it; with 7 columns it
  // becomes 100 + 84 = 184.
  EXPECT_EQ(Print("A\r\nB\r\n", 5), (Lines{"text 160,100 A", "text 160,200 B"}));
  pages_.calls.clear();
  EXPECT_EQ(Print("A", 7), (Lines{"text 184,100 A"}));
}

TEST_F(RenderTextFileTest, LowTopOffsetIsRaisedByTheFontHeight) {
  // Top margin 40 + 100; bottom limit 680 - 2 x 140 = 400: two lines a page.
  pages_.geometry.offset_y = 40;
  pages_.geometry.page_height = 680;
  // A at y 140: 400 - (140 + 100) = 160 is not under 100, so a new line follows; B at 240: 400 -
  // 340 = 60 is under 100, so C starts a new page.
  Print("A\r\nB\r\nC");
  auto pages = pages_.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (Lines{"text 100,140 A", "text 100,240 B"}));
  EXPECT_EQ(pages[1], (Lines{"text 100,140 C"}));
}

TEST_F(RenderTextFileTest, FullPageBreaksAtTheLineEnd) {
  // With the bottom limit at 350: after A at 100, 350 - 200 = 150 leaves room; after B at 200, 350
  // - 300 = 50 does not, so each page holds two lines.
  TwoLinesPerPage();
  Print("A\r\nB\r\nC\r\nD\r\nE");
  auto pages = pages_.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (Lines{"text 100,100 A", "text 100,200 B"}));
  EXPECT_EQ(pages[1], (Lines{"text 100,100 C", "text 100,200 D"}));
  EXPECT_EQ(pages[2], (Lines{"text 100,100 E"}));
}

TEST_F(RenderTextFileTest, FfAfterAFullPageLeavesOneEmptyPage) {
  TwoLinesPerPage();
  // B's line end already breaks the full page; the FF, with 10 bytes after it, breaks again and
  // leaves the middle page empty.
  Print("A\r\nB\r\n\x0C" "CCCCCCCCCC");
  auto pages = pages_.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (Lines{"text 100,100 A", "text 100,200 B"}));
  EXPECT_TRUE(pages[1].empty());
  EXPECT_EQ(pages[2], (Lines{"text 100,100 CCCCCCCCCC"}));
}

TEST_F(RenderTextFileTest, ItalicCarriesOverAPageBreakUnderlineDoesNot) {
  TwoLinesPerPage();
  // The underline escapes turn underlining on and off again before any text, so the break selects
  // italic 1 and underline 0.
  Print("\x1B&d1D\x1B&d0D\x1B(s1SA\r\nB\r\nC");
  Lines after = AfterStart();
  auto page_break = std::find(after.begin(), after.end(), "startpage");
  ASSERT_NE(page_break, after.end());
  ASSERT_NE(page_break + 1, after.end());
  EXPECT_EQ(*(page_break + 1), "font Courier New h=100 w=60 weight=400 italic=1 underline=0");
  EXPECT_EQ(*(page_break + 2), "text 100,100 C");
}

TEST_F(RenderTextFileTest, WeightAndPitchCarryOverAPageBreak) {
  TwoLinesPerPage();
  // The break takes the pitch back from the printer and the weight from the last bold escape; 17
  // per inch shows as w=35, as 20 shows as 30.
  Print("\x1B(s3B\x1B(s17HA\r\nB\r\nC");
  Lines after = AfterStart();
  auto page_break = std::find(after.begin(), after.end(), "startpage");
  ASSERT_NE(page_break, after.end());
  EXPECT_EQ(*(page_break + 1), "font Courier New h=100 w=35 weight=600 italic=0 underline=0");
}

TEST_F(RenderTextFileTest, EmptyFilePrintsNoPage) {
  // No bytes are read, so nothing is drawn and the document is aborted rather than ended.
  Print("");
  EXPECT_EQ(AfterStart(), (Lines{"abortdoc"}));
  EXPECT_TRUE(pages_.Pages().empty());
}

TEST_F(RenderTextFileTest, OnlyLineEndsPrintNoPage) {
  // Each CR draws an empty range, so no text is drawn and the document is aborted.
  Print("\r\n\r\n\r\n");
  EXPECT_EQ(AfterStart(), (Lines{"abortdoc"}));
}

// --- Ranges ---------------------------------------------------------------------------

TEST_F(RenderTextFileTest, LinesThreeToFiveOfTenWithTheRangeFont) {
  std::string file = "\x1B(s3BL01\r\n\x1B&d1DL02\r\n";
  for (int i = 3; i <= 10; ++i) file += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  Print(file, 0, 3, 5);
  EXPECT_EQ(AfterStart(), (Lines{"font Courier New h=100 w=30 weight=400 italic=0 underline=0", "text 100,100 L03",
                                 "text 100,200 L04", "text 100,300 L05", "enddoc"}));
}

TEST_F(RenderTextFileTest, FirstOneUsesTheRangeFontFirstZeroDoesNot) {
  // With first 1 the range font, 20 per inch (w=30), is selected at the block's start; with first
  // 0 only the initial font is ever selected.
  EXPECT_EQ(Print("AB\r\nC", 0, 1, 999999), (Lines{"text 100,100 AB", "text 100,200 C"}));
  EXPECT_EQ(pages_.Calls("font").back(), "font Courier New h=100 w=30 weight=400 italic=0 underline=0");
  pages_.calls.clear();
  Print("AB\r\nC", 0, 0, 999999);
  EXPECT_EQ(pages_.Calls("font"), (Lines{kInitialFont}));
}

TEST_F(RenderTextFileTest, LastStopsAfterThatLine) {
  // The CR after B makes the line count 3, past last 2, so rendering stops before C.
  EXPECT_EQ(Print("A\r\nB\r\nC\r\nD", 0, 0, 2), (Lines{"text 100,100 A", "text 100,200 B"}));
}

// --- Block boundaries ---------------------------------------------------------------

// Filler of exactly n bytes: lines of 'x' ended by CR LF every 50 bytes.
std::string Filler(size_t n) {
  std::string f;
  while (f.size() < n) f += (f.size() % 50 == 48) ? "\r\n" : "x";
  f.resize(n);
  if (!f.empty() && f.back() == '\r') f.back() = 'x';  // never cut a line end in two
  return f;
}
std::string WithoutLineEnds(std::string s) {
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}

TEST_F(RenderTextFileTest, EscapeAcrossTheBlockBoundary) {
  // A block ends once scan + 1 + 10 reaches 20000, at 19989; a sequence starting at 19988 or
  // earlier is read within the block and a later one starts the next, and these offsets cover both
  // sides.
  for (size_t at = 19980; at <= 20005; ++at) {
    SCOPED_TRACE("escape at " + std::to_string(at));
    pages_.calls.clear();
    std::string before = Filler(at);
    Print(before + "\x1B(s3B" "BOLD\r\ntail");
    EXPECT_EQ(AllText(), WithoutLineEnds(before) + "BOLDtail");
    // The bold escape takes effect wherever it falls.
    EXPECT_EQ(pages_.Calls("font").back(), "font Courier New h=100 w=60 weight=600 italic=0 underline=0");
  }
}

TEST_F(RenderTextFileTest, OverstrikeAcrossTheBlockBoundary) {
  for (size_t at = 19980; at <= 20005; ++at) {
    SCOPED_TRACE("overstrike at " + std::to_string(at));
    pages_.calls.clear();
    std::string before = Filler(at);
    // With Z at 19988 the BS falls at 19989, the next block's start; the Z is then held back with
    // it, so Ź still prints whole.
    Print(before + "Z\x08.X");
    EXPECT_EQ(AllText(), WithoutLineEnds(before) + "ŹX");
  }
}

TEST_F(RenderTextFileTest, ShortBitmapLineBeforeTheReserveIsWhole) {
  const std::string line = "\x1BI;logo.bmp;1;2;3;4\r\n";  // 21 bytes
  // The line covers 19968 to 19988, so its CR and LF are found inside the block and the next block
  // starts at "after".
  Print(Filler(19989 - 21) + line + "after");
  EXPECT_EQ(pages_.Calls("bitmap"), (Lines{"bitmap 1,2 3x4 of 2x2"}));
  EXPECT_EQ(AllText().substr(AllText().size() - 5), "after");
}

TEST_F(RenderTextFileTest, BitmapLineRunningPastTheBlockIsCutAndItsRestPrinted) {
  // Starts at 19985 (examined in the first block) and ends at 20010: the
  // block keeps "I;logo.bmp;10;" (too few fields), the rest is text.
  std::string before = Filler(19985);
  // The block holds only ESC and "I;logo.bmp;10;", four fields and no CR, so no bitmap is drawn
  // and the rest prints as text.
  Print(before + "\x1BI;logo.bmp;10;20;30;40\r\nNEXT");
  EXPECT_TRUE(pages_.Calls("bitmap").empty());
  EXPECT_EQ(AllText(), WithoutLineEnds(before) + "20;30;40NEXT");
}

TEST_F(RenderTextFileTest, LineCountCarriesAcrossBlocks) {
  // Lines 1 and 2 are long (together more than two blocks); line 3 prints whole.
  std::string file = std::string(25000, 'a') + "\r\n" + std::string(18000, 'b') + "\r\nTHIRD\r\nFOURTH\r\n";
  // The first two lines span three blocks of skipping; the line count lives in the renderer, so it
  // reaches 3 at the right CR.
  Print(file, 0, 3, 3);
  EXPECT_EQ(pages_.Calls("text"), (Lines{"text 100,100 THIRD"}));
}

TEST_F(RenderTextFileTest, RangeFontIsSetAgainAtEveryBlock) {
  std::string file = "\x1B(s3B" + Filler(45000);
  // With 45005 bytes, blocks start at 0, 19989 and 39978, and each one selects the range font
  // again.
  Print(file, 0, 1, 999999);
  const std::string range = "font Courier New h=100 w=30 weight=400 italic=0 underline=0";
  Lines fonts = pages_.Calls("font");
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), range), 3);  // three blocks
}

// --- Failures ---------------------------------------------------------------------

TEST_F(RenderTextFileTest, OpenErrorRetryThenPrints) {
  std::vector<core::ErrorRecord> raised;
  // The handler creates the file and answers retry, so the second open finds it and LATE prints.
  session_.runtime().set_error_handler([&](const core::ErrorRecord& e) {
    raised.push_back(e);
    WriteFileBytes("brak.txt", "LATE");
    return core::ErrorAnswer::kRetry;
  });
  RenderTextFile("BRAK.TXT", "LPT1", 0, 0, 999999, pages_);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].subsystem, "BASE");
  EXPECT_EQ(raised[0].subcode, 2011);
  EXPECT_EQ(raised[0].description, "Open Error: BRAK.TXT");
  EXPECT_EQ(raised[0].os_code, 2);
  EXPECT_TRUE(raised[0].can_retry);
  EXPECT_TRUE(raised[0].can_default);
  EXPECT_EQ(pages_.Calls("text"), (Lines{"text 100,100 LATE"}));
}

TEST_F(RenderTextFileTest, OpenErrorDefaultPrintsNothing) {
  int raised = 0;
  session_.runtime().set_error_handler([&](const core::ErrorRecord&) {
    ++raised;
    return core::ErrorAnswer::kDefault;
  });
  // Answering default gives up before any printer is opened, so no call is recorded at all.
  RenderTextFile("BRAK.TXT", "LPT1", 0, 0, 999999, pages_);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(pages_.calls.empty());
}

// Keeps the screen at every key wait and presses Enter, so an alert can be read and does not
// block; the destructor removes the hook.
class AlertSeen {
 public:
  explicit AlertSeen(console::HeadlessSession& s) : s_(s) {
    s_.backend().SetIdleHook([this] {
      screen_ += s_.backend().ScreenUtf8();
      s_.backend().PushKey(platform::key::kEnter);
    });
  }
  ~AlertSeen() { s_.backend().SetIdleHook(nullptr); }
  const std::string& screen() const { return screen_; }

 private:
  console::HeadlessSession& s_;
  std::string screen_;
};

TEST_F(RenderTextFileTest, UnknownPrinterShowsCannotCreatePrinter) {
  WriteFileBytes("raport.txt", "X");
  AlertSeen alert(session_);
  // Create fails, so the document is never started.
  RenderTextFile("RAPORT.TXT", "NOSUCH", 0, 0, 999999, pages_);
  EXPECT_NE(alert.screen().find("Cannot Create Printer"), std::string::npos);
  EXPECT_TRUE(pages_.Calls("startdoc").empty());
}

TEST_F(RenderTextFileTest, NoDefaultPrinterShowsCannotCreatePrinter) {
  WriteFileBytes("raport.txt", "X");
  pages_.has_default = false;
  AlertSeen alert(session_);
  // An empty name asks for the default printer, which these devices lack.
  RenderTextFile("RAPORT.TXT", "", 0, 0, 999999, pages_);
  EXPECT_NE(alert.screen().find("Cannot Create Printer"), std::string::npos);
}

TEST_F(RenderTextFileTest, FailedStartDocShowsItsAlertAndDrawsNothing) {
  WriteFileBytes("raport.txt", "X");
  pages_.fail_start_doc = true;
  AlertSeen alert(session_);
  // After the failed StartDoc the printer is destroyed and nothing is drawn.
  RenderTextFile("RAPORT.TXT", "LPT1", 0, 0, 999999, pages_);
  EXPECT_NE(alert.screen().find("StartDoc() failed"), std::string::npos);
  EXPECT_TRUE(pages_.Calls("text").empty());
}

TEST_F(RenderTextFileTest, JobTheSpoolerRefusesIsReported) {
  WriteFileBytes("raport.txt", "X");
  pages_.fail_end_doc = true;
  AlertSeen alert(session_);
  RenderTextFile("RAPORT.TXT", "LPT1", 0, 0, 999999, pages_);
  // EndDoc fails after rendering, and the failure is shown as an alert.
  EXPECT_NE(alert.screen().find("EndDoc() failed"), std::string::npos);
}

TEST_F(RenderTextFileTest, InstalledDevicesServeTheShortForm) {
  WriteFileBytes("raport.txt", "X");
  // The short form takes the devices stored in the runtime; nullptr afterwards puts the platform's
  // own back for later tests.
  UsePageDevices(&pages_);
  RenderTextFile("RAPORT.TXT", "lpt1", 0, 0, 999999);
  UsePageDevices(nullptr);
  EXPECT_EQ(pages_.Calls("text"), (Lines{"text 100,100 X"}));
}

}  // namespace
}  // namespace skelbo2::print
