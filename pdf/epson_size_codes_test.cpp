// Rewriting Epson-style size codes of ROB reports.
#include "pdf/epson_size_codes.h"

#include "pdf/pdf_line.h"
#include "pdf/pdf_test_dir.h"

namespace skelbo2::pdf {
namespace {

TEST(EpsonSizeCodes, Replacements) {
  EXPECT_EQ(ReplaceAll("aXbXXc", "X", "yy"), "ayybyyyyc");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  // The pattern's first two bytes and the byte after them.
  EXPECT_EQ(ReplaceCodeWithArgument("1\x1b!\x30" "2\x1b!\x7f" "3\x1b!", "\x1b!\x01", "<>"),
            "1<>2<>3<>");
}

TEST(EpsonSizeCodes, LinesRewrittenFromTheFirstSpacingCode) {
  const std::string big(kBigFont), small(kSmallFont);
  bool on = false;
  // Before the first ESC "3" lines pass unchanged.
  EXPECT_EQ(RewriteSizeCodes("\x1b!!A", on), "\x1b!!A");
  EXPECT_FALSE(on);
  // ESC "3" 0x1E is removed whole; the switch turns on and stays on.
  EXPECT_EQ(RewriteSizeCodes("\x1b\x33\x1e\x1b!!A", on), big + "A");
  EXPECT_TRUE(on);
  // Only the two bytes of another ESC "3" go; its spacing byte stays.
  EXPECT_EQ(RewriteSizeCodes("\x1b\x33\x18x", on), "\x18x");
  EXPECT_EQ(RewriteSizeCodes("\x1b!\x01\x1b!\x05s", on), small + "s");
  EXPECT_EQ(RewriteSizeCodes("\x1b!\x05s\x1b!\x01t", on), small + "st");
  EXPECT_EQ(RewriteSizeCodes("\x1b!\x08u", on), small + "u");
  EXPECT_EQ(RewriteSizeCodes("plain", on), "plain");
}

class EpsonSizeCodesFile : public testing::PdfFolderTest {};

TEST_F(EpsonSizeCodesFile, CopyRewritesEveryLineAndEndsItWithCrLf) {
  WriteFileBytes("src.txt", "a\r\n\x1b\x33\x1e\x1b!!B\r\nlast");
  CopyRewritingSizeCodes("SRC.TXT", "DST.TXT");
  EXPECT_EQ(ReadFileBytes("dst.txt"), "a\r\n" + std::string(kBigFont) + "B\r\nlast\r\n");
  // A missing source leaves an empty target; an old target is replaced.
  CopyRewritingSizeCodes("MISSING.TXT", "DST.TXT");
  EXPECT_EQ(ReadFileBytes("dst.txt"), "");
  // A target that cannot be created is passed over quietly.
  CopyRewritingSizeCodes("SRC.TXT", "NODIR\\DST.TXT");
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

}  // namespace
}  // namespace skelbo2::pdf
