// The editing widget's text model: a text into lines and back.
#include "console/memo_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memo_test_util.h"

using skelbo2::console::MemoLines;

namespace {

using skelbo2::console::testing::Shape;

struct LoadCase {
  const char* name;
  std::string text;
  std::string shape;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class MemoLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MemoLoadTest, TextBecomesLines) {
  EXPECT_EQ(Shape(MemoLines::FromText(GetParam().text, 160)), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, MemoLoadTest,
    ::testing::Values(
        LoadCase{"CrLf", "ab\r\ncd", "ab|cd"},
        LoadCase{"CrLfAtEndGivesEmptyLastLine", "ab\r\ncd\r\n", "ab|cd|"},
        LoadCase{"CrOnly", "ab\rcd\r", "ab|cd|"},
        LoadCase{"LfOnly", "ab\ncd", "ab|cd"},
        LoadCase{"LfInsideCrLfLineRemoved", "a\nb\r\ncd", "ab|cd"},
        // First CR not followed by LF, both present: still CR LF, lone LF removed.
        LoadCase{"MixedWithoutPairsIsOneLine", "a\rb\nc", "a\rbc"},
        LoadCase{"Empty", "", ""},
        LoadCase{"OnlyCrLf", "\r\n", "|"},
        LoadCase{"SoftBreakWithSpace", "one \x8D\ntwo\r\nthree", "one two|three"},
        LoadCase{"SoftBreakWithoutSpace", "one\x8D\ntwo", "one two"},
        // Each soft break is a space of its own; only a space of the text
        // in front of one goes with it, not the space the one before became.
        LoadCase{"SoftBreaksInARowEachKeepASpace", "a \x8D\n\x8D\nb", "a  b"},
        // A lone CR inside a CR LF text is a byte of its line.
        LoadCase{"LoneCrInCrLfTextStaysInItsLine", "a\rb\r\nc", "a\rb|c"},
        // 0x8D alone is a letter (capital Z acute), kept.
        LoadCase{"LoneSoftBreakByteKept", "Z\x8D", "Z\x8D"},
        LoadCase{"LongLineWithoutSpaces", std::string(200, 'x'),
                 std::string(160, 'x') + "~|" + std::string(40, 'x')},
        // The last space among the first 161 characters ends the piece.
        LoadCase{"LongLineBreaksAfterLastSpace",
                 std::string(100, 'a') + " " + std::string(100, 'b'),
                 std::string(100, 'a') + " ~|" + std::string(100, 'b')},
        LoadCase{"SpaceAt161StaysOnPiece", std::string(160, 'a') + " b",
                 std::string(160, 'a') + " ~|b"},
        // A space only in front is not a break: cut after 160.
        LoadCase{"LeadingSpaceOnlyCutsAt160", " " + std::string(199, 'a'),
                 " " + std::string(159, 'a') + "~|" + std::string(40, 'a')},
        LoadCase{"ThreePieces", std::string(400, 'x'),
                 std::string(160, 'x') + "~|" + std::string(160, 'x') + "~|" + std::string(80, 'x')}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(MemoLinesTest, LinesToTextPutsCrLfAfterHardLinesButNotTheLast) {
  EXPECT_EQ(MemoLines::FromText("ab\r\ncd\r\n", 160).ToText(), "ab\r\ncd\r\n");
  EXPECT_EQ(MemoLines::FromText("", 160).ToText(), "");
  // A long line comes back as the one line it was.
  const std::string long_line = std::string(200, 'x') + "\r\nend";
  EXPECT_EQ(MemoLines::FromText(long_line, 160).ToText(), long_line);
  // Other line ends come back as CR LF.
  EXPECT_EQ(MemoLines::FromText("a\nb", 160).ToText(), "a\r\nb");
}

TEST(MemoLinesTest, InsertAndEraseAnywhereKeepOrder) {
  MemoLines lines = MemoLines::FromText("0\r\n1\r\n2\r\n3", 160);
  lines.Insert(2, {"x", false});
  lines.Insert(0, {"y", false});
  lines.Insert(lines.size(), {"z", false});
  EXPECT_EQ(Shape(lines), "y|0|1|x|2|3|z");
  lines.Erase(3);
  lines.Erase(0);
  EXPECT_EQ(Shape(lines), "0|1|2|3|z");
  EXPECT_EQ(lines[4].text, "z");
  while (lines.size() > 1) lines.Erase(1);
  lines.Erase(0);  // the last line is emptied, never removed
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(Shape(lines), "");
}

TEST(MemoLinesTest, RewrapJoinsTheSoftPiecesThatFollowAndKeepsTheCursorOnItsCharacter) {
  // Two soft pieces and a hard line; the first grows past 160.
  MemoLines lines = MemoLines::FromText(std::string(150, 'a') + " " + std::string(150, 'b') + "\r\nnext", 160);
  ASSERT_EQ(Shape(lines), std::string(150, 'a') + " ~|" + std::string(150, 'b') + "|next");
  lines[0].text.insert(0, "cccccccccccc ");  // 13 more characters, cursor after them
  size_t line = 0, offset = 13;
  lines.Rewrap(0, 160, line, offset);
  EXPECT_EQ(Shape(lines), "cccccccccccc ~|" + std::string(150, 'a') + " ~|" + std::string(150, 'b') + "|next");
  EXPECT_EQ(line, 1u);  // the end of a soft piece belongs to the next one
  EXPECT_EQ(offset, 0u);
}

TEST(MemoLinesTest, RewrapDropsTheLastPartsTrailingSpaces) {
  MemoLines lines = MemoLines::FromText(std::string(161, 'a') + "  ", 160);
  // Loaded: 160 + "a  "; grow the first piece again.
  lines[0].text.push_back('b');
  size_t line = 0, offset = 161;
  lines.Rewrap(0, 160, line, offset);
  EXPECT_EQ(Shape(lines), std::string(160, 'a') + "~|ba");
  EXPECT_EQ(line, 1u);
  EXPECT_EQ(offset, 1u);
}

}  // namespace
