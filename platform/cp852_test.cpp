#include "platform/cp852.h"

#include <gtest/gtest.h>

namespace skelbo2::platform {
namespace {

TEST(Cp852, TableGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0xA5, "ą"}, {0xA4, "Ą"}, {0x86, "ć"}, {0x8F, "Ć"}, {0xA9, "ę"}, {0xA8, "Ę"},
      {0x88, "ł"}, {0x9D, "Ł"}, {0xE4, "ń"}, {0xE3, "Ń"}, {0xA2, "ó"}, {0xE0, "Ó"},
      {0x98, "ś"}, {0x97, "Ś"}, {0xAB, "ź"}, {0x8D, "Ź"}, {0xBE, "ż"}, {0xBD, "Ż"},
      {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xD9, "┘"}, {0xC0, "└"},
      {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xBC, "╝"}, {0xC8, "╚"},
      {0xB0, "░"}, {0xDB, "█"}, {0xFE, "■"},
      {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"}, {0x01, "☺"}, {0x07, "•"},
      {0x0C, "♀"}, {0x7F, "⌂"}, {0x15, "§"}, {0x41, "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp852ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
}

TEST(Cp852, AsciiCaseLeavesOtherBytes) {
  // a ogonek/A ogonek (0xA5/0xA4) and z dot (0xBE) stay as they are; so do
  // the bytes next to the letter ranges.
  EXPECT_EQ(AsciiUpper(std::string_view("az@[`{\xA5\xBE\xA4 09")), "AZ@[`{\xA5\xBE\xA4 09");
  EXPECT_EQ(AsciiLower(std::string_view("AZ@[`{\xA4\xBD\xA5 09")), "az@[`{\xA4\xBD\xA5 09");
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_EQ(AsciiUpper(static_cast<char>(0xA5)), static_cast<char>(0xA5));
}

TEST(Cp852, RoundTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back = Utf8ToCp852(Cp852ToUtf8(all));
  ASSERT_EQ(back.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    // 0x15 shows the section sign, which is also the letter 0xF5: it comes back as 0xF5.
    uint8_t want = b == 0x15 ? 0xF5 : b;
    EXPECT_EQ(static_cast<uint8_t>(back[b]), want) << b;
  }
  // The text bytes (no control glyphs) come back exactly.
  EXPECT_EQ(Utf8ToCp852(Cp852ToUtf8(all.substr(0x20))), all.substr(0x20));
}

TEST(PolishLetters, TableAgreesWithCodePage) {
  // Each letter's capital and small, as the code page shows them, with the
  // plain capital and the accent; in the table's order.
  struct Case {
    const char* capital;
    const char* small;
    char plain;
    PolishAccent accent;
  } cases[] = {
      {"Ą", "ą", 'A', PolishAccent::kOgonek}, {"Ć", "ć", 'C', PolishAccent::kAcute},
      {"Ę", "ę", 'E', PolishAccent::kOgonek}, {"Ł", "ł", 'L', PolishAccent::kStroke},
      {"Ń", "ń", 'N', PolishAccent::kAcute},  {"Ó", "ó", 'O', PolishAccent::kAcute},
      {"Ś", "ś", 'S', PolishAccent::kAcute},  {"Ź", "ź", 'Z', PolishAccent::kAcute},
      {"Ż", "ż", 'Z', PolishAccent::kDotAbove},
  };
  ASSERT_EQ(std::size(cases), kPolishLetters.size());
  for (size_t k = 0; k < kPolishLetters.size(); ++k) {
    const PolishLetter& letter = kPolishLetters[k];
    const Case& want = cases[k];
    EXPECT_EQ(Cp852ToUtf8(std::string(1, static_cast<char>(letter.capital))), want.capital) << k;
    EXPECT_EQ(Cp852ToUtf8(std::string(1, static_cast<char>(letter.small))), want.small) << k;
    EXPECT_EQ(letter.plain, want.plain) << k;
    EXPECT_EQ(letter.accent, want.accent) << k;
    // Capital and small are one letter in two cases: in Unicode the small
    // follows its capital (0x20 after it for the Latin-1 O acute).
    const char32_t capital = Cp852ToUnicode(letter.capital);
    EXPECT_EQ(Cp852ToUnicode(letter.small), capital < 0x100 ? capital + 0x20 : capital + 1) << k;
    EXPECT_EQ(FindPolishLetter(letter.capital), &letter) << k;
    EXPECT_EQ(FindPolishLetter(letter.small), &letter) << k;
  }
}

TEST(PolishLetters, NoOtherByteIsOne) {
  int found = 0;
  for (int b = 0; b < 256; ++b) {
    if (FindPolishLetter(static_cast<uint8_t>(b)) == nullptr) continue;
    ++found;
    // Every byte the table knows is a letter outside ASCII.
    EXPECT_GE(b, 0x80) << b;
  }
  EXPECT_EQ(found, 18);
  static_assert(FindPolishLetter(0xBE)->plain == 'Z');
  static_assert(FindPolishLetter('z') == nullptr);
}

TEST(RemoveBlanks, RemovesEveryBlank) {
  EXPECT_EQ(RemoveBlanks(" a b "), "ab");
  EXPECT_EQ(RemoveBlanks(""), "");
  EXPECT_EQ(RemoveBlanks("\tx\xa5 "), "\tx\xa5");  // only 0x20 is a blank
}

TEST(TrimBlanks, OnlyTheByte0x20IsABlank) {
  struct Case {
    std::string_view text, leading, trailing, both;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {" \r\n ", "\r\n ", " \r\n", "\r\n"},
      {"\xff\xa5 ", "\xff\xa5 ", "\xff\xa5", "\xff\xa5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeadingBlanks(c.text), c.leading) << c.text;
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << c.text;
    EXPECT_EQ(TrimBlanks(c.text), c.both) << c.text;
  }
  static_assert(TrimBlanks(" x ") == "x");
}

TEST(Cp852, ForeignAndBrokenUtf8) {
  EXPECT_EQ(Utf8ToCp852("a€b"), "a?b");      // not in the code page
  EXPECT_EQ(Utf8ToCp852("a\xff" "b"), "a?b");  // malformed
  EXPECT_EQ(Utf8ToCp852("a\xc5"), "a?");     // cut off
  EXPECT_EQ(Utf8ToCp852("\xc0\xaf"), "??");  // overlong
  EXPECT_EQ(Utf8ToCp852("zażółć\n", '_'), "za\xBE\xA2\x88\x86\n");
  EXPECT_FALSE(UnicodeToCp852(0x20AC));
  EXPECT_EQ(UnicodeToCp852(0x2192), 0x1A);
}

TEST(Cp852, WideTextForTheWindowsCalls) {
  EXPECT_EQ(Cp852ToWide("Za\xBE\xA2\x88\x86 \x9D\xF5"), L"Za\u017C\u00F3\u0142\u0107 \u0141\u00A7");
  EXPECT_EQ(WideToCp852(L"Za\u017C\u00F3\u0142\u0107 \u0141\u00A7"), "Za\xBE\xA2\x88\x86 \x9D\xF5");
  EXPECT_EQ(WideToCp852(L"a\u20ACb"), "a?b");
  EXPECT_EQ(WideToCp852(L"a\u20ACb", '_'), "a_b");
}

}  // namespace
}  // namespace skelbo2::platform
