// The pop-up calculator: its screen, its key loop and its states.
//
// States: the first operand is typed (typing_ 'A', pending_op_ its sign),
// the second operand is typed (typing_ 'B', pending_op_ the pending
// operator), and after = (typing_ 'B', pending_op_ a blank: digits are
// ignored until an operator continues with the result).
#include "console/calculator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "console/calculator_arithmetic.h"
#include "console/console.h"
#include "console/error_report.h"
#include "console/field_entry.h"
#include "core/number_format.h"
#include "core/runtime.h"
#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

constexpr int kTapeBottom = 22;  // the tape's top row while it is empty
constexpr int kEntryRow = 23;
constexpr int kCaptionRow = 24;
constexpr int kMinColumn = 1;
constexpr int kMaxColumn = 60;
constexpr char kCaption[] = "+ - * /  KALKULATOR";
constexpr char kBoxColour[] = "B/B";
constexpr char kCaptionColour[] = "N/B";
constexpr char kEntryColour[] = "W+/RB";
constexpr char kTapeColour[] = "N/W";
constexpr char kAfterEquals = ' ';  // pending_op_ after = until an operator comes

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The character a key code stands for in the calculator: its low byte, with
// "," taken as ".".
char CharOf(int code) {
  char c = static_cast<char>(code & 0xFF);
  return c == ',' ? '.' : c;
}

// Waits for the next key; no keyboard at all reads as Esc, so the calculator
// cannot spin without one.
int NextCode() {
  int code = ReadKey(0);
  return code == 0 ? key::kEsc : code;
}

// The calculator's values, alive while RunCalculator runs.
class Calculator {
 public:
  Calculator() : column_(core::rt().suite().calculator_column) {}

  void Run() {
    Start();
    int code = 0;
    do {
      code = NextCode();
      key_char_ = CharOf(code);
      HandleKey();
    } while (code != key::kEsc);
    Leave();
  }

 private:
  // --- Start and end ----------------------------------------------------------
  void Start() {
    StuffKeys();
    row_ = Row();
    col_ = Col();
    colour_ = GetColour();
    shape_ = CursorShape();
    screen_ = SaveRect();
    column_ = std::clamp(column_, kMinColumn, kMaxColumn);
    SetHotKey(',');
    SetHotKey('.');
    Reset();
    if (const ActiveField* field = CurrentRead()) {
      core::Value value = field->variable.Get();
      if (value.is_number()) {
        from_number_field_ = true;
        target_ = field->variable;
        double v = value.number();
        bool whole = v == std::floor(v);
        if (!(whole && v > 0 && v < 20)) Reset(v);
      }
    }
    SetCursorShape(0);
  }

  void Leave() {
    RestoreRect(0, 0, kLastRow, kLastCol, screen_);
    SetColour(colour_);
    SetPos(row_, col_);
    // The shape it had, not simply a visible cursor: the viewer hides its
    // cursor and does not hide it again afterwards.
    SetCursorShape(shape_);
    if (from_number_field_) {
      core::Value old = target_.Get();
      core::Number n = old.is_number() ? old.num() : core::Number{};
      n.value = calculator::Value(calculator::IsZero(b_) ? a_ : b_);
      target_.Set(n);
    }
    StuffKeys();
  }

  // --- Keys -------------------------------------------------------------------
  void HandleKey() {
    if (IsOperator(key_char_) || key_char_ == '=' || key_char_ == key::kEnter) {
      TakeOperator();
    } else if ((key_char_ >= '0' && key_char_ <= '9') || key_char_ == '.' ||
               key_char_ == key::kBackspace) {
      TypeKey(typing_ == 'A' ? a_ : b_);
    } else if (key_char_ == 'c' || key_char_ == 'C') {
      Reset();
    } else if (key_char_ == 'm' || key_char_ == 'M') {
      core::rt().suite().calculator_memory = calculator::IsZero(b_) ? a_ : b_;
    } else if (key_char_ == 'n' || key_char_ == 'N') {
      std::string& memory = core::rt().suite().calculator_memory;
      if (!memory.empty()) {
        StuffKeys("\r" + platform::RemoveBlanks(memory));
        memory.clear();
      }
    } else if (key_char_ == key::kLeft) {
      if (column_ > kMinColumn) Move(-1);
    } else if (key_char_ == key::kRight) {
      if (column_ < kMaxColumn) Move(1);
    }
  }

  // A clean calculator, optionally starting from a number (the system's
  // _ZER_AB).
  void Reset(std::optional<double> start = std::nullopt) {
    RestoreRect(0, 0, kLastRow, kLastCol, screen_);
    typing_ = 'A';
    pending_op_ = '+';
    a_ = calculator::Zero();
    if (start) {
      bool whole = *start == std::floor(*start);
      a_ = core::FormatNumber(*start, calculator::kWidth, whole ? 0 : 2);
    }
    b_ = calculator::Zero();
    key_char_ = ' ';
    SetColour(kBoxColour);
    ClearRect(kTapeBottom, column_ - 1, kCaptionRow, column_ + calculator::kWidth);
    SetColour(kCaptionColour);
    WriteAt(kCaptionRow, column_, kCaption);
    SetColour(kTapeColour);
    ClearRect(kTapeBottom, column_, kTapeBottom, Right());
    tape_top_ = kTapeBottom;
    ShowEntry(a_);
  }

  // One key of the operand being typed (the system's _DOKLEJ); a change
  // whose display form would not fit the entry line is undone.
  void TypeKey(std::string& operand) {
    if (pending_op_ == kAfterEquals) return;
    const std::string t = platform::RemoveBlanks(operand);
    const int length = static_cast<int>(t.size());
    std::string next = t;
    if (key_char_ == '0') {
      if (t != "0" && length < calculator::kWidth) next = t + '0';
    } else if (key_char_ >= '1' && key_char_ <= '9') {
      if (t == "0") next = std::string(1, key_char_);
      else if (length < calculator::kWidth) next = t + key_char_;
    } else if (key_char_ == '.') {
      if (t.find('.') == std::string::npos && length < calculator::kWidth) next = t + '.';
    } else if (key_char_ == key::kBackspace) {
      if (length > 1) next = t.substr(0, length - 1);
      else if (length == 1 && !calculator::IsZero(operand)) next = "0";
    }
    if (static_cast<int>(calculator::DisplayForm(next).size()) > calculator::kWidth) return;
    operand = calculator::Operand(next);
    ShowEntry(operand);
  }

  // An operator, = or Enter (the system's _DAJ_WYNIK).
  void TakeOperator() {
    const bool equals = key_char_ == '=' || key_char_ == key::kEnter;
    if (typing_ == 'A') {
      if (calculator::IsZero(a_)) {
        // The sign of the first operand.
        if (key_char_ == '-') {
          pending_op_ = '-';
          SayOperator('-');
          a_ = calculator::Zero();
          ShowEntry(a_);
        } else if (key_char_ == '+') {
          if (pending_op_ == '-') {
            SetColour(kTapeColour);
            WriteAt(kTapeBottom, Right(), " ");
          }
          pending_op_ = '+';
          a_ = calculator::Zero();
          ShowEntry(a_);
        }
        return;
      }
      if (equals) return;
      if (pending_op_ == '-') a_ = calculator::Operand("-" + platform::RemoveBlanks(a_));
      SayNumber(a_);
      FeedTape();
      pending_op_ = key_char_;
      SayOperator(key_char_);
      ShowEntry(b_);
      typing_ = 'B';
      return;
    }

    if (!equals) {
      if (pending_op_ == kAfterEquals) {
        FeedTape();
        SayNumber(a_);
        FeedTape();
        SayOperator(key_char_);
        ShowEntry(b_);
      }
      if (!calculator::IsZero(b_)) {
        FeedTape();
        SayNumber(b_);
        FeedTape();
        SaySeparator();
        a_ = Calculate();
        FeedTape();
        SayNumber(a_);
        FeedTape();
      }
      SayOperator(key_char_);
      b_ = calculator::Zero();
      ShowEntry(b_);
      pending_op_ = key_char_;
      return;
    }

    if (calculator::IsZero(b_) || pending_op_ == kAfterEquals) return;
    FeedTape();
    SayNumber(b_);
    FeedTape();
    SaySeparator();
    a_ = Calculate();
    ShowEntry(a_);
    b_ = calculator::Zero();
    // The next key decides: an operator carries on from the result at once;
    // anything else leaves digits ignored until one comes. Either way the
    // key goes back to the typeahead for the loop to handle.
    char next = CharOf(NextCode());
    if (next != '\0') StuffKeys(std::string(1, next));
    else StuffKeys();
    if (IsOperator(next)) {
      pending_op_ = next;
      FeedTape();
      SayNumber(a_);
      FeedTape();
      SayOperator(next);
      ShowEntry(b_);
    } else {
      pending_op_ = kAfterEquals;
    }
  }

  // The pending operation on the two operands (calculator::Compute); a
  // result that does not fit rings the bell.
  std::string Calculate() {
    std::string result = calculator::Compute(a_, pending_op_, b_);
    if (calculator::IsOverflow(result)) LineOut("\a");
    return result;
  }

  // --- Tape ---------------------------------------------------------------------
  // The tape grows by one row; row 22 is then empty (the system's PUSTE).
  void FeedTape() {
    SetColour(kTapeColour);
    if (tape_top_ - 1 >= 0) ClearRect(tape_top_ - 1, column_, tape_top_ - 1, Right());
    tape_top_ = std::max(0, tape_top_ - 1);
    ScrollRect(tape_top_, column_, kTapeBottom, Right(), 1);
  }

  // The non-blank characters of text on the tape's bottom row from col (the
  // system's _SAY_XY).
  void WriteOnTape(int col, std::string_view text) {
    SetColour(kTapeColour);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != ' ') WriteAt(kTapeBottom, col + static_cast<int>(i), text.substr(i, 1));
  }
  void SayNumber(const std::string& operand) {
    WriteOnTape(column_, calculator::DisplayCut(operand));
  }
  void SayOperator(char op) { WriteOnTape(Right(), std::string(1, op)); }
  void SaySeparator() { WriteOnTape(column_, std::string(calculator::kWidth, '-')); }

  void ShowEntry(const std::string& operand) {
    SetColour(kEntryColour);
    WriteAt(kEntryRow, column_, calculator::DisplayCut(operand));
  }

  // Moves the calculator with its tape one column.
  void Move(int by) {
    std::string tape = SaveRect(tape_top_, column_, kTapeBottom, Right());
    std::string box = SaveRect(kTapeBottom, column_ - 1, kCaptionRow, column_ + calculator::kWidth);
    RestoreRect(0, 0, kLastRow, kLastCol, screen_);
    column_ += by;
    RestoreRect(tape_top_, column_, kTapeBottom, Right(), tape);
    RestoreRect(kTapeBottom, column_ - 1, kCaptionRow, column_ + calculator::kWidth, box);
  }

  int Right() const { return column_ + calculator::kWidth - 1; }

  int& column_;                         // the box's first column, kept for the whole run
  std::string a_ = calculator::Zero();  // the first operand, then the result
  std::string b_ = calculator::Zero();  // the second operand
  char pending_op_ = '+';               // the sign or operator waiting for b_
  char typing_ = 'A';                   // the operand being typed: 'A' or 'B'
  char key_char_ = ' ';                 // the character of the key being handled
  int tape_top_ = kTapeBottom;          // the tape's top row
  bool from_number_field_ = false;      // opened from a numeric entry field
  VarHandle target_;                    // that field's variable
  // The screen as it was at the start.
  int row_ = 0, col_ = 0, shape_ = 0;
  std::string colour_;
  std::string screen_;
};

}  // namespace

bool RunCalculator() {
  CallPlace place("KALKULATOR");
  Calculator calculator;
  calculator.Run();
  return true;
}

void OpenCalculator() {
  CallPlace place("KALK");
  SetHotKey(key::kAltK);
  RunCalculator();
  SetHotKey(key::kAltK, OpenCalculator);
}

}  // namespace skelbo2::console
