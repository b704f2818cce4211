// Converting report lines: sizes, accents, overstrikes and the text objects.
#include "pdf/pdf_line.h"

#include <gtest/gtest.h>

using namespace skelbo2::pdf;

namespace {

std::string Obj(std::string_view font, int size, std::string_view x, int y, std::string_view text) {
  return "\n  BT\n    " + std::string(font) + " " + std::to_string(size) + " Tf\n     " + std::string(x) + " " +
         std::to_string(y) + " Td\n (" + std::string(text) + ") Tj\n  ET";
}

// A mark run: mark byte at the given 1-based positions, blanks elsewhere, from position first to 400.
std::string MarkRun(char mark, std::initializer_list<int> at, int first = 1) {
  std::string s(400 - first + 1, ' ');
  for (int p : at) s[p - first] = mark;
  return s;
}

// Converts and draws one line at y = 820.
std::string Draw(LineState& st, std::string_view line) {
  return TextObjects(st, ConvertLine(st, PrepareLine(line)), 820);
}

TEST(PdfLine, ConversionTable) {
  const std::string big(kBigFont), small(kSmallFont);
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ABC   ", "ABC"},                                  // trailing blanks go
      {"L\x08/ l\x08/ \x9D\x88", "\xE8 \xF8 \xE8\xF8"},   // stroked L both ways
      {"c\x08'", "c"},                                    // overstruck apostrophe
      {"a\x08,\x0C" "b", "ab"},                           // overstruck comma and the form feed after it
      {"(x)", "{x}"},
      {"\xC4\xC4", "\xD0\xD0"},                           // box line to dashes
      {"\xAE" "a\xAF\x0C", "a"},                          // guillemets and form feeds vanish
      {"\xA4\xA5\x8F\x86\xA8\xA9\xE3\xE4\xE0\xA2\x97\x98\xBD\xBE\x8D\xAB", "AaCcEeNnOoSsZzZz"},
      {"x" + small + "y", "xy"},                          // sequences inside the line vanish
      {"x" + big + "y", "xy"},
      {"\x1b!\x05" "a\x1b!\x05" "b", "ab"},
      {"back\\slash\\", "back\\slash\\"},                 // escaping happens when drawn
      {"\x1b\x07", "\x1b\x07"},                           // unknown bytes pass
  };
  for (const Case& c : cases) {
    LineState st;
    EXPECT_EQ(ConvertLine(st, c.in), c.out) << c.in;
  }
}

TEST(PdfLine, SizeChosenAtStartAndCarriedToNextLine) {
  const std::string big(kBigFont), small(kSmallFont);
  struct Case {
    std::string line;
    int drawn;      // size the line is drawn in
    int next;       // size the next line starts in
  } cases[] = {
      {"plain", 8, 8},
      {big + "BIG", 16, 16},
      {big + "BIG" + small + "x", 16, 8},   // small later: only the next line is small
      {big + small + "x", 8, 8},            // both leading: the small one wins
      {"\x1b\x33 x", 16, 16},
      {"\x1b\x33\x1cx", 16, 16},
      {"\x1b!!x", 16, 16},
      {"\x1b!\x11x", 16, 16},
      {"\x1b!\x01x", 16, 16},
      {"\x1b!\x05x", 8, 8},
      {"\x1b!!\x1b!\x05x", 8, 8},           // the normal lead after a large one
      {"x" + big + "y", 8, 8},              // a sequence inside the line returns to normal print
  };
  for (const Case& c : cases) {
    LineState st;
    ConvertLine(st, c.line);
    EXPECT_EQ(st.line_font_size, c.drawn) << c.line;
    EXPECT_EQ(st.font_at_line_end, c.next) << c.line;
  }

  LineState st;
  EXPECT_EQ(Draw(st, big + "TITLE"), Obj("/F1", 16, "22", 820, "TITLE"));
  EXPECT_EQ(Draw(st, "next"), Obj("/F1", 16, "22", 820, "next"));  // carried over
  EXPECT_EQ(Draw(st, "more" + small), Obj("/F1", 16, "22", 820, "more"));
  EXPECT_EQ(Draw(st, "small again"), Obj("/F2", 8, "22", 820, "small again"));
  EXPECT_EQ(Draw(st, "\x1b!\x05" "x"), Obj("/F2", 8, "22", 820, "x"));
}

TEST(PdfLine, AccentRunsAtTheirPlaces) {
  LineState st;
  EXPECT_EQ(Draw(st, "\xA4"), Obj("/F2", 8, "22", 820, "A") + Obj("/F2", 8, "23.5", 820, MarkRun('\xCE', {1})));
  EXPECT_EQ(Draw(st, "\xBD"), Obj("/F2", 8, "22", 820, "Z") + Obj("/F2", 8, "22", 821, MarkRun('\xC7', {1})));
  EXPECT_EQ(Draw(st, "\xBE"), Obj("/F2", 8, "22", 820, "z") + Obj("/F2", 8, "22", 820, MarkRun('\xC7', {1})));

  // All five tables in one line, in their order; positions count input bytes,
  // also those that give no output (the form feed at position 2).
  EXPECT_EQ(Draw(st, "\x8F\x0C\x98\xA9\xBD\xBE"),
            Obj("/F2", 8, "22", 820, "CseZz") + Obj("/F2", 8, "22", 821, MarkRun('\xC2', {1})) +
                Obj("/F2", 8, "22", 820, MarkRun('\xC2', {3})) + Obj("/F2", 8, "23.5", 820, MarkRun('\xCE', {4})) +
                Obj("/F2", 8, "22", 821, MarkRun('\xC7', {5})) + Obj("/F2", 8, "22", 820, MarkRun('\xC7', {6})));

  // Tables are cleared for every line.
  EXPECT_EQ(Draw(st, "a"), Obj("/F2", 8, "22", 820, "a"));
}

TEST(PdfLine, LabelLineDrawnInTwoRuns) {
  const std::string big(kBigFont), small(kSmallFont);
  LineState st;
  EXPECT_EQ(Draw(st, big + "Nabywca   : " + small + "Firma \xA4"),
            Obj("/F1", 16, "22", 820, "Nabywca   : ") + Obj("/F2", 8, "167", 820, " Firma A") +
                Obj("/F2", 8, "23.5", 820, MarkRun('\xCE', {69}, 23)));
  EXPECT_FALSE(st.label_line);
  EXPECT_EQ(st.font_at_line_end, 8);  // the small sequence ended the line in normal print

  EXPECT_EQ(Draw(st, big + "Odbiorca  : " + small + "X"),
            Obj("/F1", 16, "22", 820, "Odbiorca  : ") + Obj("/F2", 8, "167", 820, " X"));
  EXPECT_EQ(Draw(st, big + std::string(12, ' ') + small + "Y"),
            Obj("/F1", 16, "22", 820, std::string(12, ' ')) + Obj("/F2", 8, "167", 820, " Y"));

  // With "FAPI.TXT" any line holding both sequences is a label line, unless it is a FAKTURA line.
  st.fapi = true;
  EXPECT_EQ(Draw(st, big + "Kupujacy:   " + small + "Z"),
            Obj("/F1", 16, "22", 820, "Kupujacy:   ") + Obj("/F2", 8, "167", 820, " Z"));
  EXPECT_EQ(Draw(st, big + "FAKTURA" + small), Obj("/F1", 16, "22", 820, "FAKTURA"));
}

TEST(PdfLine, PreparedLinesAndSpecialText) {
  LineState st;
  EXPECT_EQ(Draw(st, "\x1bI;picture data (x"), Obj("/F2", 8, "22", 820, ""));
  EXPECT_EQ(Draw(st, "Razem (100 zl (100 "), Obj("/F2", 8, "22", 820, "Razem {100}zl {100"));
  // Backslashes are escaped, so the string ends where it should.
  EXPECT_EQ(Draw(st, "C:\\KAT\\"), Obj("/F2", 8, "22", 820, "C:\\\\KAT\\\\"));
  EXPECT_EQ(Draw(st, "\\101"), Obj("/F2", 8, "22", 820, "\\\\101"));
  // A lone CR splits the text into two objects on the same baseline.
  EXPECT_EQ(Draw(st, "left\rright"), Obj("/F2", 8, "22", 820, "left") + Obj("/F2", 8, "22", 820, "right"));
}

}  // namespace
