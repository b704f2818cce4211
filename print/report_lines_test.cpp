// The text extraction helpers on small files: the line reader, the copy, the
// one-line file, the three forms of the print file and the range numbers.
#include "print/report_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_session.h"
#include "core/runtime.h"
#include "print/output.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::print {
namespace {

using testkit::ReadFileBytes;
using testkit::WriteFileBytes;

// The set-ups as std::string, so that expected outputs can be built with +.
const std::string kCond(kCondensedSetup);
const std::string kPcl(kPclSetup);

// A temporary company folder as the current directory and a fresh runtime
// root with a headless console.
class ReportLinesTest : public ::testing::Test {
 protected:
  // The folder is entered, so the relative names the tests use resolve inside it.
  testkit::TempFolder dir_{"skelbo2-readl", testkit::TempFolder::Enter::kYes};
  console::HeadlessSession session_;
};

// --- The line reader ------------------------------------------------------------

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderTest : public ReportLinesTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderTest, DeliversTheLines) {
  WriteFileBytes("in.txt", GetParam().bytes);
  auto file = platform::Env::Default().Open("in.txt", {});
  ASSERT_TRUE(file.ok());
  ReportLineReader reader(file->get());
  std::vector<std::string> got;
  while (!reader.AtEnd()) got.emplace_back(reader.ReadLine());
  EXPECT_EQ(got, GetParam().lines);
  // The position equals the file size, so every byte, line ends included, was consumed.
  EXPECT_EQ(reader.position(), GetParam().bytes.size());
  EXPECT_EQ(reader.ReadLine(), "") << "past the end every read is empty";
}

std::string X(size_t n, char c = 'x') { return std::string(n, c); }

// Worked cut: 998 bytes plus CR LF is exactly 1000 bytes and fits the window; 998 'x' then 'y' and
// CR LF puts the LF at byte 1000, outside the window, so a 998-byte piece is cut and 'y' follows.
// In the straddling case the piece ends between 'y' and 'z', so 'z' begins the next line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReaderTest,
    ::testing::Values(
        ReaderCase{"Empty", "", {}},
        ReaderCase{"CrLfLines", "a\r\n\r\nbc\r\n", {"a", "", "bc"}},
        ReaderCase{"LoneCrAndLfBelongToTheLine", "a\rb\nc\r\nd\r\n", {"a\rb\nc", "d"}},
        ReaderCase{"UnterminatedLastLineIsOneLine", "a\r\nlast", {"a", "last"}},
        ReaderCase{"LoneCrAtTheEnd", "a\r", {"a\r"}},
        ReaderCase{"LineOf998IsWhole", X(998) + "\r\n", {X(998)}},
        ReaderCase{"LineOf999ComesInTwoPieces", X(998) + "y\r\n", {X(998), "y"}},
        ReaderCase{"CrLfStraddlingThePieceEnd", X(997) + "yz\r\nn\r\n", {X(997) + "y", "z", "n"}},
        ReaderCase{"LongTerminatedLine", X(998) + X(998, 'y') + X(504, 'z') + "\r\nn\r\n",
                   {X(998), X(998, 'y'), X(504, 'z'), "n"}},
        ReaderCase{"LongUnterminatedLastLine", "a\r\n" + X(998) + X(998, 'y') + X(504, 'z'),
                   {"a", X(998), X(998, 'y'), X(504, 'z')}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Lines of every length around the read window and the block size, so that
// lines and line ends fall across the reader's block boundaries.
TEST_F(ReportLinesTest, ReaderLosesNothingAcrossBlocks) {
  // A fixed seed gives the same file on every run.
  std::mt19937 rng(7);
  std::string bytes;
  std::vector<std::string> lines;
  // Over 300 KiB, several times the reader's 64 KiB block, so refills happen mid-line and mid-CR
  // LF.
  while (bytes.size() < 300 * 1024) {
    // About one line in three is up to 1999 bytes long, so it is cut into pieces; the others stay
    // under 120 bytes.
    size_t n = rng() % 3 == 0 ? rng() % 2000 : rng() % 120;
    std::string line(n, static_cast<char>('a' + rng() % 26));
    bytes += line + "\r\n";
    // The expected pieces: 998 bytes each while the rest and its CR LF do not fit in the window.
    std::string_view rest = line;
    // Mirrors CutLine: while the rest of the line and its CR LF exceed the 1000-byte window, a
    // 998-byte piece is cut. A 999-byte line gives 1001 > 1000, so a 998-byte piece and then 1
    // byte.
    while (rest.size() + 2 > kLineWindow) {
      lines.emplace_back(rest.substr(0, kLinePiece));
      rest.remove_prefix(kLinePiece);
    }
    lines.emplace_back(rest);
  }
  WriteFileBytes("in.txt", bytes);
  auto file = platform::Env::Default().Open("in.txt", {});
  ASSERT_TRUE(file.ok());
  ReportLineReader reader(file->get());
  std::vector<std::string> got;
  while (!reader.AtEnd()) got.emplace_back(reader.ReadLine());
  EXPECT_EQ(got, lines);
}

// --- CopyTextFile ------------------------------------------------------------

TEST_F(ReportLinesTest, CopyTextFileOfCrLfLinesIsAnIdenticalFile) {
  std::string bytes;
  // Escape codes, bytes above 0x7F and empty lines must all come through byte for byte.
  for (int i = 0; i < 5000; ++i) bytes += "  wiersz " + std::to_string(i) + " \x1b!\x05\xa5\xa9\r\n\r\n";
  WriteFileBytes("src.txt", bytes);
  // The 500000-byte old target is longer than the copy, so equality shows it was cut.
  WriteFileBytes("dst.txt", X(500000));  // an old, longer target is cut
  // The source was written in lower case and is opened in upper case, and the copy still finds it.
  EXPECT_TRUE(CopyTextFile("SRC.TXT", "DST.TXT"));
  EXPECT_EQ(ReadFileBytes("dst.txt"), bytes);
}

TEST_F(ReportLinesTest, CopyTextFileEndsEveryLineAndPieceWithCrLf) {
  WriteFileBytes("src.txt", "a\r\n" + X(2500) + "\r\n" + "last");
  EXPECT_TRUE(CopyTextFile("src.txt", "dst.txt"));
  // The 2500-byte line comes out as pieces of 998, 998 and 504, each ended by CR LF, and the
  // unterminated "last" gains one.
  EXPECT_EQ(ReadFileBytes("dst.txt"), "a\r\n" + X(998) + "\r\n" + X(998) + "\r\n" + X(504) + "\r\nlast\r\n");
}

TEST_F(ReportLinesTest, CopyTextFileOfAMissingSourceLeavesAnEmptyTarget) {
  WriteFileBytes("dst.txt", "old");
  // A missing source is not a failure: the result is true and the old target is emptied.
  EXPECT_TRUE(CopyTextFile("missing.txt", "dst.txt"));
  EXPECT_EQ(ReadFileBytes("dst.txt"), "");
}

TEST_F(ReportLinesTest, CopyTextFileIntoAMissingFolderWritesNothingAndSaysSo) {
  WriteFileBytes("src.txt", "a\r\n");
  EXPECT_FALSE(CopyTextFile("src.txt", "NODIR\\dst.txt"));
  // The failed create makes no folder.
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

TEST_F(ReportLinesTest, CopyTextFileRewritesEachLineWhenAskedTo) {
  WriteFileBytes("src.txt", "ab\r\ncd");
  EXPECT_TRUE(CopyTextFile("src.txt", "dst.txt",
                           [](std::string_view line) { return "<" + std::string(line) + ">"; }));
  // The rewrite gets each line without its CR LF; CR LF is added after the rewritten text.
  EXPECT_EQ(ReadFileBytes("dst.txt"), "<ab>\r\n<cd>\r\n");
}

// --- WriteTextFile -----------------------------------------------------------

TEST_F(ReportLinesTest, WriteTextFileWritesTheTextAndGivesTheConsoleBack) {
  // The cursor shape starts at 0, so the check for 1 below shows WriteTextFile set it.
  console::SetCursorShape(0);
  WriteTextFile("Pozdrawiam" + X(40, ' '), "text.txt");
  EXPECT_EQ(ReadFileBytes("text.txt"), "Pozdrawiam" + X(40, ' ') + "\r\n");
  EXPECT_TRUE(ConsoleOutput());
  EXPECT_FALSE(PrinterOutput());
  EXPECT_FALSE(PrinterFileOpen());
  EXPECT_EQ(console::CursorShape(), 1);
  // Later line output reaches the screen and not the file.
  console::SetPos(5, 0);
  // After the capture has ended, line output goes to row 5 of the screen and the file keeps its
  // single line.
  Print("na ekranie");
  EXPECT_EQ(session_.backend().RowUtf8(5), "na ekranie");
  EXPECT_EQ(ReadFileBytes("text.txt"), "Pozdrawiam" + X(40, ' ') + "\r\n");
}

// --- MakePrintFile -----------------------------------------------------------

const std::string kReport =
    "Naglowek\r\n"
    "  pozycja 1\r\n"
    "   suma czesciowa 10\r\n"   // the first SUMA: blanks and letter case do not count
    "  pozycja 2\r\n"
    "Razem 10\r\n"               // the first RAZEM after it ends the range
    "SUMA 2\r\n"
    "  RAZEM 30\r\n";

struct RangeCase {
  const char* name;
  std::string from, to;
  std::string expected;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class CopyRangeTest : public ReportLinesTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(CopyRangeTest, WritesTheRangeWithTheCondensedSetUp) {
  WriteFileBytes("tx.txt", kReport);
  MakePrintFile("TX.TXT", "TX.TX", GetParam().from, GetParam().to);
  EXPECT_EQ(ReadFileBytes("tx.tx"), GetParam().expected);
  EXPECT_TRUE(ConsoleOutput());
  EXPECT_FALSE(PrinterOutput());
  EXPECT_FALSE(PrinterFileOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CopyRangeTest,
    ::testing::Values(
        RangeCase{"SumaToRazem", "SUMA", "RAZEM",
                  kCond + "   suma czesciowa 10\r\n  pozycja 2\r\nRazem 10\r\n\r\n"},
        RangeCase{"EmptyFromStartsAtTheFirstLine", "", "POZYCJA",
                  kCond + "Naglowek\r\n  pozycja 1\r\n\r\n"},
        RangeCase{"EmptyToRunsToTheEnd", "SUMA 2", "",
                  kCond + "SUMA 2\r\n  RAZEM 30\r\n\r\n"},
        RangeCase{"FromLineNeverEndsTheRange", "SUMA", "SUMA",
                  kCond + "   suma czesciowa 10\r\n  pozycja 2\r\nRazem 10\r\nSUMA 2\r\n\r\n"},
        RangeCase{"UnmatchedToRunsToTheEnd", "RAZEM 30", "NIC", kCond + "  RAZEM 30\r\n\r\n"},
        RangeCase{"UnmatchedFromGivesOnlyTheLastLineEnd", "NIC", "", "\r\n"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

struct BlankCase {
  const char* name;
  std::string printer;
  int n;
  std::string expected;
};
void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

class CopyBlankTest : public ReportLinesTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(CopyBlankTest, WritesTheSetUpTheBlankLinesAndEveryLine) {
  // printer_kind picks the set-up: "PACKARD66" begins with PACKARD and gets PCL, while "" and
  // "EPSON" get the condensed set-up.
  core::rt().suite().printer_kind = GetParam().printer;
  WriteFileBytes("tx.txt", "a\r\n b\r\nc");
  MakePrintFile("tx.txt", "tx.tx", GetParam().n);
  EXPECT_EQ(ReadFileBytes("tx.tx"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CopyBlankTest,
    ::testing::Values(BlankCase{"NoneSetUpRightBeforeTheFirstLine", "", 0, kCond + "a\r\n b\r\nc\r\n\r\n"},
                      BlankCase{"ThreeBlankLines", "EPSON", 3, kCond + "\r\n\r\n\r\na\r\n b\r\nc\r\n\r\n"},
                      BlankCase{"PackardGetsThePclSetUp", "PACKARD66", 1, kPcl + "\r\na\r\n b\r\nc\r\n\r\n"}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

// Pins the PCL set-up's length, so a change to its codes shows up here.
TEST_F(ReportLinesTest, PclSetUpIsItsFiftyBytes) { EXPECT_EQ(kPclSetup.size(), 50u); }

TEST_F(ReportLinesTest, MakePrintFileOfNothingGivesOnlyTheLastLineEnd) {
  WriteFileBytes("empty.txt", "");
  // An empty source delivers no line, so neither the set-up nor the blank lines are written, only
  // the final CR LF; a missing source in the range form gives the same.
  MakePrintFile("empty.txt", "out.tx", 2);
  EXPECT_EQ(ReadFileBytes("out.tx"), "\r\n");
  MakePrintFile("missing.txt", "out.tx", "", "");
  EXPECT_EQ(ReadFileBytes("out.tx"), "\r\n");
}

TEST_F(ReportLinesTest, MakePrintFilePlainFormCopiesEveryLineAndAnEmptyOne) {
  WriteFileBytes("tx.txt", "a\r\n" + X(999) + "\r\nz");
  MakePrintFile("tx.txt", "tx.tx");
  // The 999-byte line becomes a 998-byte piece and a one-byte "x", each ended by CR LF.
  EXPECT_EQ(ReadFileBytes("tx.tx"), "a\r\n" + X(998) + "\r\nx\r\nz\r\n\r\n");
}

// --- FindLineRange -----------------------------------------------------------

struct NumbersCase {
  const char* name;
  // The file is written only when this is not empty, so "" leaves tx.txt missing.
  std::string file;  // "" for a missing file
  std::string from, to;
  std::string expected;
};
void PrintTo(const NumbersCase& c, std::ostream* os) { *os << c.name; }

class FindLineRangeTest : public ReportLinesTest,
                          public ::testing::WithParamInterface<NumbersCase> {};

TEST_P(FindLineRangeTest, FindsTheFirstAndLastLine) {
  if (!GetParam().file.empty()) WriteFileBytes("tx.txt", GetParam().file);
  EXPECT_EQ(FindLineRange("tx.txt", GetParam().from, GetParam().to), GetParam().expected);
}

const std::string kNumbered = "l1\r\nl2\r\nl3\r\nl4\r\n  suma  \r\nl6\r\nrazem\r\nrazem\r\n";

INSTANTIATE_TEST_SUITE_P(
    Ranges, FindLineRangeTest,
    ::testing::Values(NumbersCase{"FromOnLineFiveEmptyTo", kNumbered, "SUMA", "", "     5999999"},
                      NumbersCase{"FromAndTo", kNumbered, "SUMA", "RAZEM", "     5     7"},
                      NumbersCase{"TrailingBlanksTrimmedBeforeTheTest", kNumbered, "SUMA", "SUMA", "     5     5"},
                      NumbersCase{"UnmatchedFromIsTheWholeFile", kNumbered, "NIC", "", "     1999999"},
                      NumbersCase{"UnmatchedToRunsToTheEnd", kNumbered, "L2", "NIC", "     2999999"},
                      NumbersCase{"EmptyFromIsLineOne", kNumbered, "", "L3", "     1     3"},
                      NumbersCase{"MissingFile", "", "SUMA", "RAZEM", "     1999999"},
                      NumbersCase{"PiecesOfALongLineCount", X(999) + "\r\nsuma\r\n", "SUMA", "", "     3999999"}),
    [](const ::testing::TestParamInfo<NumbersCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skelbo2::print
