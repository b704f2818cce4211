#include "console/picture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

namespace skelbo2::console {
namespace {

TEST(PictureParse, FunctionPartAndMask) {
  Picture p = Picture::Parse("@S30 " + std::string(40, 'X'));
  EXPECT_EQ(p.functions, "S30");
  EXPECT_EQ(p.scroll_width, 30);
  EXPECT_EQ(p.mask, std::string(40, 'X'));

  Picture plain = Picture::Parse("99");
  EXPECT_EQ(plain.functions, "");
  EXPECT_EQ(plain.scroll_width, 0);
  EXPECT_EQ(plain.mask, "99");

  Picture only_functions = Picture::Parse("@!");
  EXPECT_TRUE(only_functions.upper_all);
  EXPECT_EQ(only_functions.mask, "");
}

struct NumberCase {
  double value;
  const char* mask;
  std::string shown;
};

std::string Blanks(int n) { return std::string(n, ' '); }

// Cases are shown by what they mean, not by their bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " by \"" << c.mask << '"'; }

// A test name for a case: the value and the mask, letters and digits kept,
// "-" as "Minus", "." as "Dot", blanks dropped.
std::string CaseName(const NumberCase& c) {
  std::ostringstream value;
  value << c.value;
  std::string name = "Value";
  auto add = [&](const std::string& text) {
    for (char ch : text) {
      if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      else if (ch == '-') name += "Minus";
      else if (ch == '.') name += "Dot";
    }
  };
  add(value.str());
  name += "_Mask";
  add(c.mask);
  return name;
}

class NumberPicture : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberPicture, LaysOutTheRoundedNumber) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(FormatNumberPicture(c.value, c.mask), c.shown) << c.value << " by " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberPicture,
    ::testing::Values(
        NumberCase{0, "99", " 0"},
        NumberCase{5, "99", " 5"},
        NumberCase{-5, "99", "-5"},
        NumberCase{123, "99", "**"},
        // Rounded to one decimal first (a "." without "9" after it), integer digits placed.
        NumberCase{1234.96, "999 999.", "  1 235."},
        NumberCase{1234567, "999 999 999 999 999 999", Blanks(14) + "1 234 567"},
        NumberCase{-1234567, "999 999 999 999 999 999", Blanks(13) + "-1 234 567"},
        // 19 characters do not fit 18 positions: asterisks, the blanks kept.
        NumberCase{-1e17, "999 999 999 999 999 999", "*** *** *** *** *** ***"},
        NumberCase{1.2345, "999 999 999 999 999.999 9", Blanks(18) + "1.234 5"},
        NumberCase{0.5, "999 999 999 999 999.99", Blanks(18) + "0.50"},
        NumberCase{2.675, "9.99", "2.68"}),
    [](const auto& info) { return CaseName(info.param); });

TEST(NumberPicture, PlaceInPictureUsesBlanksWhenTheTextRunsOut) {
  EXPECT_EQ(PlaceInPicture("12", "9999"), "12  ");
  EXPECT_EQ(LayoutOf("999 999.").text_width(), 8);
  EXPECT_EQ(LayoutOf("99").text_width(), 2);
}

TEST(MaskFilter, AcceptsAndStores) {
  // "!" upper-cases a..z only; Polish letters (CP852 0xA5 a-ogonek) stay as typed.
  EXPECT_EQ(AcceptByMask('!', 'a', false), 'A');
  EXPECT_EQ(AcceptByMask('!', 'z', false), 'Z');
  EXPECT_EQ(AcceptByMask('!', 0xA5, false), static_cast<char>(0xA5));
  EXPECT_EQ(AcceptByMask('!', '1', false), '1');
  EXPECT_EQ(AcceptByMask('X', 'q', false), 'q');
  EXPECT_EQ(AcceptByMask('X', 'q', true), 'Q');
  EXPECT_EQ(AcceptByMask('9', '7', false), '7');
  EXPECT_EQ(AcceptByMask('9', '-', false), '-');
  EXPECT_FALSE(AcceptByMask('9', 'a', false));
  EXPECT_FALSE(AcceptByMask('9', ' ', false));
  EXPECT_FALSE(AcceptByMask('9', '.', false));
  EXPECT_FALSE(AcceptByMask('.', '1', false));  // a literal takes nothing
}

TEST(TextPicture, CutsPadsAndUpperCases) {
  Picture bang = Picture::Parse("!!!!");
  EXPECT_EQ(FormatTextPicture("ab", bang), "AB  ");
  EXPECT_EQ(FormatTextPicture("abcdef", bang), "ABCD");
  Picture none = Picture::Parse("");
  EXPECT_EQ(FormatTextPicture("ab c", none), "ab c");
}

}  // namespace
}  // namespace skelbo2::console
