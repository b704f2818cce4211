/*
 * Drives the whole calculator through a headless console. Keys are scripted with rising
 * timestamps, and an idle hook fires once when they run out: it snapshots the screen and pushes
 * Esc. The tests then compare the entry line, the tape, the box and the restored screen. The field
 * tests run a real Get and Read, so the calculator opens from field entry through Alt-K, which
 * OpenCalculator binds only after its first run.
 */
#include "console/calculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_entry.h"
#include "console/headless_session.h"
#include "core/runtime.h"

namespace skelbo2::console {
namespace {

constexpr uint8_t kTapeAttr = 0x70;   // "N/W"
constexpr uint8_t kEntryAttr = 0x5F;  // "W+/RB"
constexpr uint8_t kBoxAttr = 0x11;    // "B/B"
// One full width of "-", written on the tape after each operation that is carried out, before its
// result.
const std::string kSeparator(19, '-');

// Key codes: the bytes of a text (Enter, Backspace, Left and Right are the
// bytes 13, 8, 19 and 4), then any further codes.
std::vector<int> K(std::string_view text, std::initializer_list<int> more = {}) {
  std::vector<int> codes(text.begin(), text.end());
  codes.insert(codes.end(), more);
  return codes;
}

std::string TrimLeft(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

class Calculator : public ::testing::Test {
 protected:
  Calculator() {
    // A background the calculator's colours never use.
    SetColour("W/N");
    // Filling every row with "." in W/N (attribute 0x07) lets Tape() find the tape's top by its
    // attribute, and lets the box test see that cells beside the box stay untouched.
    for (int row = 0; row <= kLastRow; ++row) WriteAt(row, 0, std::string(80, '.'));
  }

  platform::HeadlessBackend& kb() { return session_.backend(); }
  int& Column() { return core::rt().suite().calculator_column; }

  // Keys typed one after another, a second apart, as a person types: the
  // calculator empties the typeahead when it starts, and these arrive later.
  void Type(const std::vector<int>& codes) {
    for (int code : codes) kb().PushKeyAt(t_ += 1, code);
  }

  // Runs look once, the first time the program waits for a key that is not
  // scripted (the hook stays installed: it must not replace itself).
  void OnIdle(std::function<void()> look) {
    // The flag lives in a shared_ptr, so every copy of the hook lambda sees the same value after
    // OnIdle has returned.
    auto fired = std::make_shared<bool>(false);
    kb().SetIdleHook([fired, look] {
      if (*fired) return;
      *fired = true;
      look();
    });
  }

  // Runs OpenCalculator over the typed keys; when they are used up, looks at
  // the calculator (entry line and tape) and leaves with Esc.
  void RunAndLook(const std::vector<int>& codes) {
    Type(codes);
    OnIdle([this] {
      // The entry line starts at the calculator's column itself, one to the right of the box's
      // left edge, and is 19 wide.
      entry_ = TrimLeft(kb().Row(23).substr(Column(), 19));
      entry_attr_ = kb().AttrAt(23, Column());
      tape_ = Tape();
      for (int row = 0; row <= kLastRow; ++row) {
        open_rows_[row] = kb().Row(row);
        open_attrs_[row] = kb().Attrs(row);
      }
      // This Esc is what makes OpenCalculator return, so every RunAndLook ends with the calculator
      // closed.
      kb().PushKey(key::kEsc);
    });
    OpenCalculator();
  }

  // The tape from its top row down to row 22, each row without its left blanks.
  std::vector<std::string> Tape() {
    // Climbs from row 22 while the cell above at the column has the tape attribute, and the
    // background's 0x07 stops it. With an empty tape, the blank row 22 gives {""}, which the cases
    // without a computed step expect.
    int top = 22;
    while (top > 0 && kb().AttrAt(top - 1, Column()) == kTapeAttr) --top;
    std::vector<std::string> rows;
    for (int row = top; row <= 22; ++row)
      rows.push_back(TrimLeft(kb().Row(row).substr(Column(), 19)));
    return rows;
  }

  // The screen while the calculator was open.
  std::string OpenRow(int row, int col, int n) { return open_rows_[row].substr(col, n); }
  uint8_t OpenAttr(int row, int col) { return static_cast<uint8_t>(open_attrs_[row][col]); }

  HeadlessSession session_;
  double t_ = 0;
  // Indexed by screen row, 0 to 24. Each attribute string holds one byte per cell.
  std::string open_rows_[25], open_attrs_[25];
  std::string entry_;
  uint8_t entry_attr_ = 0;
  std::vector<std::string> tape_;
};

// ---- Key sequences ---------------------------------------------------------------

struct SequenceCase {
  const char* name;
  std::vector<int> keys;
  const char* entry;
  std::vector<std::string> tape;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class KeySequence : public Calculator, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(KeySequence, ShowsEntryLineAndTape) {
  RunAndLook(GetParam().keys);
  EXPECT_EQ(entry_, GetParam().entry);
  EXPECT_EQ(entry_attr_, kEntryAttr);
  EXPECT_EQ(tape_, GetParam().tape);
}

// A tape ends in the separator only after an operation has been carried out. The sixteenth digit
// and the point after fifteen digits are refused because their display forms would need 21 and 20
// characters. The rounded 0.666667 times 3 gives 2.000001, not 2. 10^7 * 10^6 = 10^13 overflows,
// and the next + counts the stars as 0. Key code 304 has the low byte 48, the digit 0. In
// MemoryOfTheSecondOperand, c also clears the tape.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeySequence,
    ::testing::Values(
        // The operation is carried out only when the second operand is not zero.
        SequenceCase{"SevenOverZeroDoesNothing", K("7/0="), "0", {"7", "/"}},
        SequenceCase{"ZeroWithDecimalsIsStillZero", K("7/0.0="), "0.0", {"7", "/"}},
        SequenceCase{"TwoThirds", K("2/3="), "0.666 667", {"2", "/", "3", kSeparator}},
        SequenceCase{"OneQuarter", K("1/4="), "0.25", {"1", "/", "4", kSeparator}},
        SequenceCase{"TenQuarters", K("10/4="), "2.5", {"10", "/", "4", kSeparator}},
        SequenceCase{"SixteenthDigitIsUndone", K("1234567890123456"), "123 456 789 012 345", {""}},
        SequenceCase{"PointAfterFifteenDigitsIsUndone", K("123456789012345."), "123 456 789 012 345", {""}},
        SequenceCase{"MinusFirst", K("-5+3="), "-2", {"-5", "+", "3", kSeparator}},
        SequenceCase{"PlusUndoesTheMinus", K("-+5+1="), "6", {"5", "+", "1", kSeparator}},
        SequenceCase{"DigitsAfterEqualsAreIgnored", K("2/3=45"), "0.666 667", {"2", "/", "3", kSeparator}},
        SequenceCase{"PlusAfterEqualsContinues", K("2/3=+"), "0",
                     {"2", "/", "3", kSeparator, "0.666 667", "+"}},
        SequenceCase{"PlusLaterAfterEqualsContinues", K("2/3=5+"), "0",
                     {"2", "/", "3", kSeparator, "0.666 667", "+"}},
        SequenceCase{"ResultIsTheNextFirstOperand", K("2/3=*3="), "2.000 001",
                     {"2", "/", "3", kSeparator, "0.666 667", "*", "3", kSeparator}},
        SequenceCase{"TenToTheThirteenDoesNotFit", K("10000000*1000000="), "*** *** *** *** ***",
                     {"10 000 000", "*", "1 000 000", kSeparator}},
        SequenceCase{"AsterisksCountAsZero", K("10000000*1000000=+5="), "5",
                     {"10 000 000", "*", "1 000 000", kSeparator, "*** *** *** *** ***", "+", "5", kSeparator}},
        SequenceCase{"KeyCode304IsTheDigitZero", K("1", {304, 304}), "100", {""}},
        SequenceCase{"Chain", K("12+3+"), "0", {"12", "+", "3", kSeparator, "15", "+"}},
        SequenceCase{"ChainThenEquals", K("12+3+4="), "19", {"12", "+", "3", kSeparator, "15", "+", "4", kSeparator}},
        SequenceCase{"EnterIsEquals", K("6*7\r"), "42", {"6", "*", "7", kSeparator}},
        SequenceCase{"EqualsOnTheFirstOperandDoesNothing", K("5=\r"), "5", {""}},
        SequenceCase{"CommaIsThePoint", K("1,5+1="), "2.5", {"1.5", "+", "1", kSeparator}},
        SequenceCase{"TrailingPoint", K("12.+1="), "13", {"12.", "+", "1", kSeparator}},
        SequenceCase{"MemoryOfTheFirstOperand", K("7mcn+1="), "8", {"7", "+", "1", kSeparator}},
        SequenceCase{"MemoryOfTheSecondOperand", K("5+8mcn"), "8", {""}},
        SequenceCase{"NegativeMemory", K("-5+3=mcn+1="), "-1", {"-2", "+", "1", kSeparator}},
        SequenceCase{"BackspaceToZero", K("12\b\b\b"), "0", {""}},
        SequenceCase{"BackspaceOfTheOnlyDigit", K("5\b"), "0", {""}},
        SequenceCase{"BackspaceOverThePoint", K("0.5\b\b7"), "7", {""}},
        SequenceCase{"ClearStartsAgain", K("5+3c2"), "2", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calculator, MemoryOutlivesTheCalculatorAndIsTypedInOnce) {
  RunAndLook(K("123m"));
  // The memory holds the operand text right-aligned in 19 characters. After "n" it is the empty
  // string, so the third run types nothing in.
  EXPECT_EQ(core::rt().suite().calculator_memory, std::string(16, ' ') + "123");
  RunAndLook(K("n"));
  EXPECT_EQ(entry_, "123");
  EXPECT_EQ(core::rt().suite().calculator_memory, "");
  RunAndLook(K("n"));  // nothing stored: nothing typed
  EXPECT_EQ(entry_, "0");
}

// ---- The box and its moves ---------------------------------------------------------

TEST_F(Calculator, BoxCaptionAndEntryLineAtTheColumn) {
  // The test expects a fresh session to put the calculator at column 30. The box then spans
  // columns 29 to 49, columns 28 and 50 keep the background's 0x07, and row 21 keeps its dots.
  RunAndLook({});
  EXPECT_EQ(OpenRow(24, 29, 21), " + - * /  KALKULATOR ");
  EXPECT_EQ(OpenAttr(24, 30), 0x10);  // "N/B"
  for (int row = 22; row <= 24; ++row) {
    EXPECT_EQ(OpenAttr(row, 29), kBoxAttr) << row;
    EXPECT_EQ(OpenAttr(row, 49), kBoxAttr) << row;
    EXPECT_EQ(OpenAttr(row, 28), 0x07) << row;
    EXPECT_EQ(OpenAttr(row, 50), 0x07) << row;
  }
  EXPECT_EQ(open_attrs_[22].substr(30, 19), std::string(19, static_cast<char>(kTapeAttr)));
  EXPECT_EQ(open_attrs_[23].substr(30, 19), std::string(19, static_cast<char>(kEntryAttr)));
  EXPECT_EQ(OpenRow(21, 30, 19), std::string(19, '.'));
}

struct MoveCase {
  const char* name;
  int from;
  std::vector<int> keys;
  int to;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moves : public Calculator, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, CarryTheBoxAndTheTape) {
  Column() = GetParam().from;
  // These five keys leave a tape of six rows, 17 to 22, before the moves, and every move has to
  // carry all of them.
  std::vector<int> keys = K("12+3+");
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  RunAndLook(keys);
  const int to = GetParam().to;
  EXPECT_EQ(Column(), to);
  EXPECT_EQ(OpenRow(24, to, 19), "+ - * /  KALKULATOR");
  EXPECT_EQ(OpenAttr(24, to - 1), kBoxAttr);
  EXPECT_EQ(OpenAttr(24, to + 19), kBoxAttr);
  EXPECT_EQ(tape_, (std::vector<std::string>{"12", "+", "3", kSeparator, "15", "+"}));
  // Where the calculator was, the screen is as it was.
  EXPECT_EQ(OpenRow(20, to - 1, 1), ".");
  EXPECT_EQ(OpenRow(20, to + 19, 1), ".");
  // At column 1, to - 2 would be column -1, and at 60, to + 20 would be column 80; both are off
  // the 80-column screen.
  if (to >= 2) {
    EXPECT_EQ(OpenRow(24, to - 2, 1), ".");
  }
  if (to <= 59) {
    EXPECT_EQ(OpenRow(24, to + 20, 1), ".");
  }
}

// Byte 4 is Right. LeftAndBack goes 30 - 2 + 1 = 29.
INSTANTIATE_TEST_SUITE_P(Cases, Moves,
                         ::testing::Values(MoveCase{"LeftStopsAtColumn1", 2, {key::kLeft, key::kLeft}, 1},
                                           MoveCase{"RightStopsAtColumn60", 58, K("\x04\x04\x04"), 60},
                                           MoveCase{"LeftAndBack", 30, {key::kLeft, key::kLeft, key::kRight}, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calculator, ColumnOutOfRangeIsTakenAsTheNearestEdge) {
  // 75 lies beyond the range 1 to 60, and the calculator stores the clamped 60 back into the
  // suite.
  Column() = 75;
  RunAndLook({});
  EXPECT_EQ(Column(), 60);
  EXPECT_EQ(OpenRow(24, 60, 19), "+ - * /  KALKULATOR");
}

// ---- Leaving -----------------------------------------------------------------------

TEST_F(Calculator, EscPutsBackEveryCellTheCursorItsShapeAndTheColours) {
  for (int row = 0; row <= kLastRow; ++row) {
    for (int col = 0; col <= kLastCol; ++col) {
      // Each cell gets its own character and attribute, so a single cell put back wrongly shows up
      // in the comparison.
      WriteInColour(row, col, std::string(1, static_cast<char>(0x21 + (row * 80 + col) % 200)),
                    static_cast<uint8_t>((row * 31 + col * 7) % 256));
    }
  }
  SetColour("GR+/B,W+/R,N/N,N/N,B/W");
  SetPos(5, 7);
  SetCursorShape(2);
  const std::string colours = GetColour();
  std::vector<std::string> rows, attrs;
  for (int row = 0; row <= kLastRow; ++row) {
    rows.push_back(kb().Row(row));
    attrs.push_back(kb().Attrs(row));
  }

  // A long tape that scrolls at row 0, moves both ways, then Esc.
  std::vector<int> keys;
  // The first "1+" writes two tape rows, and each later one writes four (operand, separator,
  // result, operator). That is 2 + 11 * 4 = 46 rows, more than rows 0 to 22 hold, so the tape
  // scrolls.
  for (int i = 0; i < 12; ++i) keys.insert(keys.end(), {'1', '+'});
  // Two Lefts and three Rights give a net move of one column to the right, from 30 to 31.
  keys.insert(keys.end(), {key::kLeft, key::kLeft, key::kRight, key::kRight, key::kRight});
  bool reached_top = false;
  Type(keys);
  OnIdle([&] {
    reached_top = kb().AttrAt(0, Column()) == kTapeAttr && kb().AttrAt(22, Column()) == kTapeAttr;
    kb().PushKey(key::kEsc);
  });
  OpenCalculator();

  EXPECT_TRUE(reached_top);
  for (int row = 0; row <= kLastRow; ++row) {
    EXPECT_EQ(kb().Row(row), rows[row]) << "row " << row;
    EXPECT_EQ(kb().Attrs(row), attrs[row]) << "row " << row;
  }
  EXPECT_EQ(kb().cursor_row(), 5);
  EXPECT_EQ(kb().cursor_col(), 7);
  EXPECT_EQ(kb().cursor_shape(), 2);
  EXPECT_EQ(GetColour(), colours);
  EXPECT_EQ(Column(), 31);  // the column is kept for the next time
}

TEST_F(Calculator, TypeaheadIsEmptiedOnBothEnds) {
  // These keys are queued without a time, so they are already waiting when the calculator starts,
  // and its emptying drops them. The 5, typed at a later time, survives.
  kb().PushKeys({'9', '9'});  // typed before the calculator opened
  Type(K("5"));
  OnIdle([this] {
    entry_ = TrimLeft(kb().Row(23).substr(Column(), 19));
    // The 7 arrives together with the Esc. NextKey returning 0 afterwards shows that the typeahead
    // was emptied on leaving as well.
    kb().PushKeys({key::kEsc, '7'});  // typed with the Esc
  });
  OpenCalculator();
  EXPECT_EQ(entry_, "5");
  EXPECT_EQ(NextKey(), 0);
}

TEST_F(Calculator, OpenCalculatorBindsAltKAfterItsFirstUseAndTakesCommaAndPointBindings) {
  // The test expects OpenCalculator to remove these bindings for "," and ".", which the calculator
  // reads as the point, and to leave Alt-K bound afterwards.
  SetHotKey(',', [] {});
  SetHotKey('.', [] {});
  EXPECT_FALSE(static_cast<bool>(HotKey(key::kAltK)));
  RunAndLook({});
  EXPECT_TRUE(static_cast<bool>(HotKey(key::kAltK)));
  EXPECT_FALSE(static_cast<bool>(HotKey(',')));
  EXPECT_FALSE(static_cast<bool>(HotKey('.')));
}

TEST(CalculatorWithoutKeyboard, LeavesInsteadOfWaitingForever) {
  HeadlessSession session;
  // With no backend, no key can arrive. RunCalculator must still return true and restore the
  // screen, keeping "kept" and leaving a blank cell where the entry line would sit at column 30.
  AttachBackend(nullptr);  // no key will ever come
  WriteAt(0, 0, "kept");
  EXPECT_TRUE(RunCalculator());
  EXPECT_EQ(CharAt(0, 0), 'k');
  EXPECT_EQ(CharAt(23, 30), ' ');  // the calculator is gone
}

// ---- From field entry --------------------------------------------------------------

class FromField : public Calculator {
 protected:
  // A read of one field; keys, then Enter to end the read. What the
  // calculator's entry line showed when it opened is kept in opened_with_.
  void ReadWith(core::Value& variable, std::string_view picture, const std::vector<int>& keys) {
    WriteAt(24, 0, "Kwota:");
    Get(24, 7, VarHandle::Of(variable), picture, "kwota");
    // Alt-K arrives during the Read. When the calculator then waits, its entry line is recorded
    // and the keys follow: Esc leaves the calculator and Enter ends the read.
    Type({key::kAltK});
    OnIdle([this, keys] {
      opened_with_ = TrimLeft(kb().Row(23).substr(Column(), 19));
      Type(keys);
      Type({key::kEsc, key::kEnter});
    });
    Read();
  }
  std::string opened_with_;
};

TEST_F(FromField, AltKIsNotAHotKeyBeforeTheFirstUse) {
  // Without an earlier OpenCalculator, Alt-K is an ordinary key in the read. The background dot at
  // row 24, column 30 stays, and the amount is untouched.
  core::Value amount = core::Value::Num(12.5, 7, 2);
  Get(24, 7, VarHandle::Of(amount), "9999.99", "kwota");
  Type({key::kAltK, key::kEnter});
  Read();
  EXPECT_EQ(kb().CharAt(24, 30), '.');  // no calculator came up
  EXPECT_EQ(amount.number(), 12.5);
}

struct FieldCase {
  const char* name;
  double start;
  std::vector<int> keys;
  const char* opened_with;
  double stored;
  const char* shown;  // the field afterwards
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FromNumericField : public FromField, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FromNumericField, WritesItsValueBack) {
  RunAndLook({});  // the first OpenCalculator binds Alt-K
  core::Value amount = core::Value::Num(GetParam().start, 7, 2);
  ReadWith(amount, "9999.99", GetParam().keys);
  EXPECT_EQ(opened_with_, GetParam().opened_with);
  ASSERT_TRUE(amount.is_number());
  EXPECT_DOUBLE_EQ(amount.number(), GetParam().stored);
  EXPECT_EQ(amount.num().decimals, 2);
  EXPECT_EQ(kb().Row(24).substr(7, 7), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromNumericField,
    ::testing::Values(FieldCase{"StartsFromTheFieldsAmount", 12.5, K("+1="), "12.50", 13.5, "  13.50"},
                      FieldCase{"LeavingAtOnceKeepsTheAmount", 12.5, {}, "12.50", 12.5, "  12.50"},
                      FieldCase{"TheSecondOperandWhenNotZero", 12.5, K("*4"), "12.50", 4, "   4.00"},
                      FieldCase{"AWholeNumberBelow20StartsAtZero", 7, {}, "0", 0, "   0.00"},
                      FieldCase{"AndTakesTheCalculation", 7, K("2/3="), "0", 0.666667, "   0.67"},
                      FieldCase{"WholeNumber20IsTaken", 20, K("+1="), "20", 21, "  21.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FromField, TextFieldIsLeftAlone) {
  RunAndLook({});
  // A text variable gives the calculator no number, so it opens at 0 and the typed sum is never
  // written back.
  core::Value name = std::string("ABC       ");
  ReadWith(name, "", K("5+5="));
  EXPECT_EQ(opened_with_, "0");
  EXPECT_EQ(name.text(), "ABC       ");
}

TEST_F(Calculator, OutsideFieldEntryNoVariableChanges) {
  // A read that has ended leaves no field behind for the calculator.
  core::Value amount = core::Value::Num(12.5, 7, 2);
  // Enter ends this read at once. The calculator opened later finds no field being edited and
  // leaves the amount at 12.5.
  Get(24, 7, VarHandle::Of(amount), "9999.99", "kwota");
  Type({key::kEnter});
  Read();
  RunAndLook(K("5"));
  EXPECT_EQ(entry_, "5");
  EXPECT_EQ(amount.number(), 12.5);
}

}  // namespace
}  // namespace skelbo2::console
