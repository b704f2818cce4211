/*
 * Runs the alert against a headless backend: an idle hook inspects the box while Alert waits for
 * input, then pushes the key that closes it. Layout tests check LayOutAlert's numbers against
 * formulas worked by hand for an 80-column, 25-row screen. Parameterized cases feed key sequences
 * to a three-button alert, checking the chosen number and that every key was read.
 */
#include "console/alert.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_session.h"

namespace skelbo2::console {
namespace {

constexpr uint8_t kBox = 0x4F;     // W+/R
constexpr uint8_t kButton = 0x1F;  // W+/B

class AlertBox : public ::testing::Test {
 protected:
  platform::HeadlessBackend& kb() { return session_.backend(); }
  // The n characters of a backend row, from column col.
  std::string Cells(int row, int col, int n) { return kb().Row(row).substr(col, n); }

  HeadlessSession session_;
};

TEST_F(AlertBox, CannotCreatePrinterLayout) {
  // Each row is filled with its own letter, so a cell outside the box reads as 'a' + row: row 9 is
  // all 'j', row 12 all 'm'.
  for (int r = 0; r <= 24; ++r) WriteAt(r, 0, std::string(80, static_cast<char>('a' + r % 26)));
  std::string before_chars, before_attrs;
  for (int r = 0; r <= 24; ++r) {
    before_chars += kb().Row(r);
    before_attrs += kb().Attrs(r);
  }
  // A cursor place, a cursor shape and the colour list to compare once the alert closes.
  SetPos(3, 7);
  SetCursorShape(1);
  const std::string colours = GetColour();

  kb().SetIdleHook([&] {
    // Box rows 10..14, columns 25..53; single frame in W+/R.
    EXPECT_EQ(kb().CharAt(10, 25), 0xDA);
    EXPECT_EQ(kb().CharAt(10, 53), 0xBF);
    EXPECT_EQ(kb().CharAt(14, 25), 0xC0);
    EXPECT_EQ(kb().CharAt(14, 53), 0xD9);
    EXPECT_EQ(kb().CharAt(12, 25), 0xB3);
    EXPECT_EQ(kb().AttrAt(10, 25), kBox);
    EXPECT_EQ(Cells(9, 25, 29), std::string(29, 'j'));   // above the box untouched
    EXPECT_EQ(Cells(12, 24, 1), "m");                      // left of it untouched
    // The inner area starts at column 26 and is 27 wide; the text starts at 26 + HalfUp(27 - 21) =
    // 29.
    EXPECT_EQ(Cells(11, 26, 27), "   Cannot Create Printer   ");
    EXPECT_EQ(kb().AttrAt(11, 29), kBox);
    // " Ok " starts at 37, so "Ok" stands at 38 and 39: 12 blanks before it and 13 after fill the
    // 27 inner columns.
    EXPECT_EQ(Cells(13, 26, 27), std::string(12, ' ') + "Ok" + std::string(13, ' '));
    EXPECT_EQ(Cells(13, 37, 4), " Ok ");
    EXPECT_EQ(kb().AttrAt(13, 37), kButton);
    EXPECT_EQ(kb().AttrAt(13, 40), kButton);
    // The blank after "Ok", column 40, still has the button colour; column 41 is the box again.
    EXPECT_EQ(kb().AttrAt(13, 41), kBox);
    EXPECT_EQ(kb().cursor_shape(), 0);
    kb().PushKey(key::kEnter);
  });
  EXPECT_EQ(Alert("Cannot Create Printer", {"Ok"}), 1);

  std::string after_chars, after_attrs;
  for (int r = 0; r <= 24; ++r) {
    after_chars += kb().Row(r);
    after_attrs += kb().Attrs(r);
  }
  // The whole screen, text and attributes alike, must be as it was before the alert.
  EXPECT_EQ(after_chars, before_chars);
  EXPECT_EQ(after_attrs, before_attrs);
  EXPECT_EQ(kb().cursor_row(), 3);
  EXPECT_EQ(kb().cursor_col(), 7);
  EXPECT_EQ(kb().cursor_shape(), 1);
  EXPECT_EQ(GetColour(), colours);
}

TEST_F(AlertBox, LayoutFormulas) {
  AlertLayout a = LayOutAlert("Cannot Create Printer", {});
  EXPECT_EQ(a.buttons, std::vector<std::string>{"Ok"});
  EXPECT_EQ(a.top, 10);
  EXPECT_EQ(a.left, 25);
  EXPECT_EQ(a.bottom, 14);
  EXPECT_EQ(a.right, 53);
  EXPECT_EQ(a.line_places[0].row, 11);
  EXPECT_EQ(a.line_places[0].col, 29);
  EXPECT_EQ(a.button_places[0].row, 13);
  EXPECT_EQ(a.button_places[0].col, 37);

  // Two lines: no extra 4; buttons wider than the text decide the width.
  AlertLayout b = LayOutAlert("ab;cdef", {"Quit", "Retry", "", "Default"});
  EXPECT_EQ(b.buttons, (std::vector<std::string>{"Quit", "Retry", "Default"}));
  // Quit, Retry and Default take 8, 9 and 11 columns; the text needs only 6.
  EXPECT_EQ(b.inner_width, 8 + 9 + 11 + 2);
  EXPECT_EQ(b.top, 9);  // (24 - 6) / 2
  EXPECT_EQ(b.bottom, 14);
  EXPECT_EQ(b.left, 24);  // (79 - 32) / 2 = 23.5, halves up
  EXPECT_EQ(b.line_places[1].row, 11);
  EXPECT_EQ(b.line_places[1].col, 24 + 1 + 13);  // (30 - 4) / 2
  // HalfDown(30 - 28) = 1, so the first button starts at 24 + 1 + 2 = 27; Quit then takes 8
  // columns and Retry 9.
  EXPECT_EQ(b.button_places[0].col, 24 + 1 + 2);
  EXPECT_EQ(b.button_places[1].col, 27 + 8);
  EXPECT_EQ(b.button_places[2].col, 35 + 9);
  EXPECT_EQ(b.button_places[2].row, 13);
}

TEST(AlertSplit, LinesAtSemicolonsAnd58Characters) {
  std::string seventy(70, 'x');
  // Seventy characters with no blank are cut hard, into 58 and 12.
  EXPECT_EQ(SplitAlertMessage(seventy), (std::vector<std::string>{std::string(58, 'x'), std::string(12, 'x')}));
  // Broken at the last blank within the first 58 characters.
  std::string words = std::string(50, 'a') + " " + std::string(20, 'b');
  EXPECT_EQ(SplitAlertMessage(words), (std::vector<std::string>{std::string(50, 'a'), std::string(20, 'b')}));
  EXPECT_EQ(SplitAlertMessage("one;two;"), (std::vector<std::string>{"one", "two", ""}));
  // 130 characters give 58, 58 and 14.
  EXPECT_EQ(SplitAlertMessage(std::string(130, 'z')).size(), 3u);
}

TEST_F(AlertBox, SeventyCharacterMessageShowsTwoLines) {
  std::string msg = std::string(58, 'x') + std::string(12, 'y');
  kb().SetIdleHook([&] {
    // Two lines: inner width 60, box 62 wide at column (79 - 62) / 2 -> 9.
    EXPECT_EQ(Cells(10, 10, 60), " " + std::string(58, 'x') + " ");
    // The second line, 12 characters, starts at 10 + HalfUp(60 - 12) = 34.
    EXPECT_EQ(Cells(11, 10 + 24, 12), std::string(12, 'y'));
    kb().PushKey(key::kEsc);
  });
  EXPECT_EQ(Alert(msg), 0);
}

struct AlertKeysCase {
  const char* name;
  std::vector<int> keys;
  int chosen;
};

// Shown by the case's name, not its bytes.
void PrintTo(const AlertKeysCase& c, std::ostream* os) { *os << c.name; }

class AlertKeys : public AlertBox, public ::testing::WithParamInterface<AlertKeysCase> {};

TEST_P(AlertKeys, Choose) {
  for (int k : GetParam().keys) kb().PushKey(k);
  EXPECT_EQ(Alert("Open error", {"Quit", "Retry", "Default"}), GetParam().chosen);
  // No key remains queued: each key of a case, ignored ones included, was read before the choice.
  EXPECT_EQ(kb().pending(), 0u);
}

// Selection starts on the first button, so Left wraps to the third and three Rights wrap back to
// the first; 'r' and 'D' choose by first letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertKeys,
    ::testing::Values(AlertKeysCase{"Enter", {key::kEnter}, 1},
                      AlertKeysCase{"Space", {key::kSpace}, 1},
                      AlertKeysCase{"Esc", {key::kEsc}, 0},
                      AlertKeysCase{"RightThenEnter", {key::kRight, key::kEnter}, 2},
                      AlertKeysCase{"TabTab", {key::kTab, key::kTab, key::kSpace}, 3},
                      AlertKeysCase{"LeftWraps", {key::kLeft, key::kEnter}, 3},
                      AlertKeysCase{"ShiftTabWraps", {key::kShiftTab, key::kShiftTab, key::kEnter}, 2},
                      AlertKeysCase{"RightWraps", {key::kRight, key::kRight, key::kRight, key::kEnter}, 1},
                      AlertKeysCase{"FirstLetter", {'r'}, 2},
                      AlertKeysCase{"FirstLetterUpper", {'D'}, 3},
                      AlertKeysCase{"OtherKeysIgnored", {'x', key::kF5, key::kUp, key::kEnter}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertBox, SelectedButtonIsDrawnInTheButtonColour) {
  AlertLayout a = LayOutAlert("Open error", {"Quit", "Retry", "Default"});
  kb().SetIdleHook([&] {
    EXPECT_EQ(kb().AttrAt(a.button_places[0].row, a.button_places[0].col), kBox);
    EXPECT_EQ(kb().AttrAt(a.button_places[1].row, a.button_places[1].col), kButton);
    EXPECT_EQ(Cells(a.button_places[1].row, a.button_places[1].col, 7), " Retry ");
    kb().PushKey(key::kEsc);
  });
  // Right is queued before the box opens, so the second button is already selected when the hook
  // looks.
  kb().PushKey(key::kRight);
  EXPECT_EQ(Alert("Open error", {"Quit", "Retry", "Default"}), 0);
}

TEST_F(AlertBox, MouseClickOnAButtonChoosesIt) {
  AlertLayout a = LayOutAlert("Open error", {"Quit", "Retry", "Default"});
  const auto& d = a.button_places[2];
  // A button's span is its length + 2 from its place: Default covers d.col to d.col + 8, so only
  // the third click hits it.
  kb().PushClick(d.row, d.col - 1);   // just left of " Default ": between buttons
  kb().PushClick(a.top + 1, d.col);   // on the message row
  kb().PushClick(d.row, d.col + 8);   // the blank after "Default"
  EXPECT_EQ(Alert("Open error", {"Quit", "Retry", "Default"}), 3);
  // The mouse is turned off again once the box closes.
  EXPECT_FALSE(kb().mouse_enabled());
}

}  // namespace
}  // namespace skelbo2::console
