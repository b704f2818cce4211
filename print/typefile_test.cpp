// PrintFileRaw: the bytes that reach the printer destination, on a table of
// small files, and the open error.
#include "print/typefile.h"

#include <gtest/gtest.h>

#include <string>

#include "print/print_test_fixture.h"
#include "print/output.h"

namespace skelbo2::print {
namespace {

// One table row: the file's bytes, the margin and line range given to PrintFileRaw, and the
// destination's bytes expected after the leading CR LF.
struct TypeCase {
  const char* name;
  std::string file;
  int margin;
  int64_t first, last;
  std::string expected;  // after the leading CR LF
};

// Failures name the case, not its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// In LineLongerThanABlock the first 20480 x's fill a block and go without the margin; the other
// 30000 - 20480 = 9520 then count as a line of their own and get the two spaces.
const TypeCase kCases[] = {
    {"WholeFile", "one\r\ntwo\r\nthree\r\n", 0, 0, kToTheEnd, "one\r\ntwo\r\nthree\r\n"},
    {"FirstOneIsTheWholeFile", "one\r\ntwo\r\n", 0, 1, kToTheEnd, "one\r\ntwo\r\n"},
    {"MarginThree", "one\r\ntwo\r\n", 3, 0, kToTheEnd, "   one\r\n   two\r\n"},
    {"LinesTwoAndThreeOfFirst2Last4", "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n", 0, 2, 4, "l2\r\nl3\r\n"},
    {"UnterminatedLastLineWithMargin", "a\r\nlast", 2, 0, kToTheEnd, "  a\r\n  last"},
    {"CrFollowedByAnotherByte", "a\rXb\r\nc\r\n", 1, 0, kToTheEnd, " a\rX b\r\n c\r\n"},
    {"CrFollowedByAnotherByteSkipped", "a\rXb\r\nc\r\n", 0, 2, kToTheEnd, "b\r\nc\r\n"},
    {"EscapesFormFeedsAndPolishLettersUnchanged", "\x1b" "E\xa5\x86\r\n\x0c\r\n", 0, 0, kToTheEnd,
     "\x1b" "E\xa5\x86\r\n\x0c\r\n"},
    {"EmptyFile", "", 4, 0, kToTheEnd, ""},
    {"FirstBeyondTheFile", "a\r\nb\r\n", 0, 7, kToTheEnd, ""},
    // A line cut by the end of the first block is read again with the next one.
    {"LineAcrossTheBlockEdge", Repeat('a', 20000) + "\r\n" + Repeat('b', 1000) + "\r\n", 1, 0, kToTheEnd,
     " " + Repeat('a', 20000) + "\r\n " + Repeat('b', 1000) + "\r\n"},
    // A line longer than a block: the first block goes as it is, the rest is a line.
    {"LineLongerThanABlock", Repeat('x', 30000) + "\r\ny\r\n", 2, 0, kToTheEnd,
     Repeat('x', 20480) + "  " + Repeat('x', 9520) + "\r\n  y\r\n"},
    {"RangeAfterManyBlocks", [] {
       std::string s;
       for (int i = 1; i <= 5000; ++i) s += "line " + std::to_string(i) + "\r\n";
       return s;
     }(), 0, 4999, 5001, "line 4999\r\nline 5000\r\n"},
};

class TypeFileTest : public testing::PrintTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeFileTest, SendsCrLfThenTheLines) {
  const TypeCase& c = GetParam();
  // The file is written in lower case but opened as REPORT.TXT, so each case also needs the name
  // to be found regardless of letter case.
  WriteFileBytes("report.txt", c.file);
  print::SetPrinterFile("out.txt");
  PrintFileRaw("REPORT.TXT", c.margin, c.first, c.last);
  print::SetPrinterFile("");
  EXPECT_EQ(ReadFileBytes("out.txt"), "\r\n" + c.expected);
  EXPECT_TRUE(errors_.empty());
}

// Each case's name becomes its test name, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Files, TypeFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using TypeFileSwitchTest = testing::PrintTest;

TEST_F(TypeFileSwitchTest, PrinterOutputIsOnForThePrintAndAsBeforeAfterwards) {
  WriteFileBytes("report.txt", "a\r\n");
  print::SetPrinterFile("out.txt");
  // The switch is off before the call; PrintFileRaw turns it on for the print and must leave it
  // off again, so the Print below adds nothing to out.txt.
  ASSERT_FALSE(print::PrinterOutput());
  PrintFileRaw("report.txt", 0, 0, kToTheEnd);
  EXPECT_FALSE(print::PrinterOutput());
  print::Print("not captured");
  print::SetPrinterFile("");
  EXPECT_EQ(ReadFileBytes("out.txt"), "\r\na\r\n");
}

TEST_F(TypeFileSwitchTest, MissingFileRaisesTheOpenErrorAndDefaultPrintsNothing) {
  print::SetPrinterFile("out.txt");
  // The first raise is answered Retry, which fails again because the file is still missing; the
  // second is answered Default, which ends the print, hence two errors.
  answers_ = {core::ErrorAnswer::kRetry, core::ErrorAnswer::kDefault};
  PrintFileRaw("BRAK.TXT", 0, 0, kToTheEnd);
  print::SetPrinterFile("");
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].subsystem, "BASE");
  EXPECT_EQ(errors_[0].subcode, 2011);
  EXPECT_EQ(errors_[0].description, "Open Error: BRAK.TXT");
  EXPECT_EQ(errors_[0].os_code, 2);
  EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);
  // The open fails before anything is sent, so not even the leading CR LF reaches out.txt.
  EXPECT_EQ(ReadFileBytes("out.txt"), "");
}

TEST_F(TypeFileSwitchTest, RetryAfterTheFileAppearedPrintsIt) {
  print::SetPrinterFile("out.txt");
  // The handler creates the file on its first call and answers Retry, so the retried open finds it
  // and only one error is recorded.
  session_->runtime().set_error_handler([&](const core::ErrorRecord& e) {
    errors_.push_back(e);
    WriteFileBytes("late.txt", "x\r\n");
    return core::ErrorAnswer::kRetry;
  });
  PrintFileRaw("late.txt", 0, 0, kToTheEnd);
  print::SetPrinterFile("");
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(ReadFileBytes("out.txt"), "\r\nx\r\n");
}

}  // namespace
}  // namespace skelbo2::print
