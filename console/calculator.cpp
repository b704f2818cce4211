// The pop-up calculator: its screen, its key loop and its states.
//
// States: the first operand is typed (OBRABIANE "A", DZIALANIE its sign),
// the second operand is typed (OBRABIANE "B", DZIALANIE the pending
// operator), and after = (OBRABIANE "B", DZIALANIE a blank: digits are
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

constexpr int kTapeBottom = 22;  // GORA of an empty tape
constexpr int kEntryRow = 23;
constexpr int kCaptionRow = 24;
constexpr int kMinColumn = 1;
constexpr int kMaxColumn = 60;
constexpr char kCaption[] = "+ - * /  KALKULATOR";
constexpr char kBoxColour[] = "B/B";
constexpr char kCaptionColour[] = "N/B";
constexpr char kEntryColour[] = "W+/RB";
constexpr char kTapeColour[] = "N/W";
constexpr char kAfterEquals = ' ';  // DZIALANIE after = until an operator comes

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

// The calculator's values, alive while KALKULATOR runs.
class Calculator {
 public:
  Calculator() : lx_(core::rt().suite().lx_kalk) {}

  void Run() {
    Start();
    int code = 0;
    do {
      code = NextCode();
      zn_ = CharOf(code);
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
    lx_ = std::clamp(lx_, kMinColumn, kMaxColumn);
    SetHotKey(',');
    SetHotKey('.');
    ZerAb();
    if (const ActiveField* field = CurrentRead()) {
      core::Value value = field->variable.Get();
      if (value.is_number()) {
        sa_liczby_ = true;
        target_ = field->variable;
        double v = value.number();
        bool whole = v == std::floor(v);
        if (!(whole && v > 0 && v < 20)) ZerAb(v);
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
    if (sa_liczby_) {
      core::Value old = target_.Get();
      core::Number n = old.is_number() ? old.num() : core::Number{};
      n.value = kalk::Value(kalk::IsZero(b_) ? a_ : b_);
      target_.Set(n);
    }
    StuffKeys();
  }

  // --- Keys -------------------------------------------------------------------
  void HandleKey() {
    if (IsOperator(zn_) || zn_ == '=' || zn_ == key::kEnter) {
      DajWynik();
    } else if ((zn_ >= '0' && zn_ <= '9') || zn_ == '.' || zn_ == key::kBackspace) {
      Doklej(obrabiane_ == 'A' ? a_ : b_);
    } else if (zn_ == 'c' || zn_ == 'C') {
      ZerAb();
    } else if (zn_ == 'm' || zn_ == 'M') {
      core::rt().suite().m_kalk = kalk::IsZero(b_) ? a_ : b_;
    } else if (zn_ == 'n' || zn_ == 'N') {
      std::string& memory = core::rt().suite().m_kalk;
      if (!memory.empty()) {
        StuffKeys("\r" + platform::RemoveBlanks(memory));
        memory.clear();
      }
    } else if (zn_ == key::kLeft) {
      if (lx_ > kMinColumn) Move(-1);
    } else if (zn_ == key::kRight) {
      if (lx_ < kMaxColumn) Move(1);
    }
  }

  // _ZER_AB: a clean calculator, optionally starting from a number.
  void ZerAb(std::optional<double> start = std::nullopt) {
    RestoreRect(0, 0, kLastRow, kLastCol, screen_);
    obrabiane_ = 'A';
    dzialanie_ = '+';
    a_ = kalk::Zero();
    if (start) {
      bool whole = *start == std::floor(*start);
      a_ = core::FormatNumber(*start, kalk::kWidth, whole ? 0 : 2);
    }
    b_ = kalk::Zero();
    zn_ = ' ';
    SetColour(kBoxColour);
    ClearRect(kTapeBottom, lx_ - 1, kCaptionRow, lx_ + kalk::kWidth);
    SetColour(kCaptionColour);
    WriteAt(kCaptionRow, lx_, kCaption);
    SetColour(kTapeColour);
    ClearRect(kTapeBottom, lx_, kTapeBottom, Right());
    gora_ = kTapeBottom;
    ShowEntry(a_);
  }

  // _DOKLEJ: one key of the operand being typed; a change whose display
  // form would not fit the entry line is undone.
  void Doklej(std::string& operand) {
    if (dzialanie_ == kAfterEquals) return;
    const std::string t = platform::RemoveBlanks(operand);
    const int length = static_cast<int>(t.size());
    std::string next = t;
    if (zn_ == '0') {
      if (t != "0" && length < kalk::kWidth) next = t + '0';
    } else if (zn_ >= '1' && zn_ <= '9') {
      if (t == "0") next = std::string(1, zn_);
      else if (length < kalk::kWidth) next = t + zn_;
    } else if (zn_ == '.') {
      if (t.find('.') == std::string::npos && length < kalk::kWidth) next = t + '.';
    } else if (zn_ == key::kBackspace) {
      if (length > 1) next = t.substr(0, length - 1);
      else if (length == 1 && !kalk::IsZero(operand)) next = "0";
    }
    if (static_cast<int>(kalk::DisplayForm(next).size()) > kalk::kWidth) return;
    operand = kalk::Operand(next);
    ShowEntry(operand);
  }

  // _DAJ_WYNIK: an operator, = or Enter.
  void DajWynik() {
    const bool equals = zn_ == '=' || zn_ == key::kEnter;
    if (obrabiane_ == 'A') {
      if (kalk::IsZero(a_)) {
        // The sign of the first operand.
        if (zn_ == '-') {
          dzialanie_ = '-';
          SayOperator('-');
          a_ = kalk::Zero();
          ShowEntry(a_);
        } else if (zn_ == '+') {
          if (dzialanie_ == '-') {
            SetColour(kTapeColour);
            WriteAt(kTapeBottom, Right(), " ");
          }
          dzialanie_ = '+';
          a_ = kalk::Zero();
          ShowEntry(a_);
        }
        return;
      }
      if (equals) return;
      if (dzialanie_ == '-') a_ = kalk::Operand("-" + platform::RemoveBlanks(a_));
      SayNumber(a_);
      Puste();
      dzialanie_ = zn_;
      SayOperator(zn_);
      ShowEntry(b_);
      obrabiane_ = 'B';
      return;
    }

    if (!equals) {
      if (dzialanie_ == kAfterEquals) {
        Puste();
        SayNumber(a_);
        Puste();
        SayOperator(zn_);
        ShowEntry(b_);
      }
      if (!kalk::IsZero(b_)) {
        Puste();
        SayNumber(b_);
        Puste();
        SaySeparator();
        a_ = Wynik();
        Puste();
        SayNumber(a_);
        Puste();
      }
      SayOperator(zn_);
      b_ = kalk::Zero();
      ShowEntry(b_);
      dzialanie_ = zn_;
      return;
    }

    if (kalk::IsZero(b_) || dzialanie_ == kAfterEquals) return;
    Puste();
    SayNumber(b_);
    Puste();
    SaySeparator();
    a_ = Wynik();
    ShowEntry(a_);
    b_ = kalk::Zero();
    // The next key decides: an operator carries on from the result at once;
    // anything else leaves digits ignored until one comes. Either way the
    // key goes back to the typeahead for the loop to handle.
    char next = CharOf(NextCode());
    if (next != '\0') StuffKeys(std::string(1, next));
    else StuffKeys();
    if (IsOperator(next)) {
      dzialanie_ = next;
      Puste();
      SayNumber(a_);
      Puste();
      SayOperator(next);
      ShowEntry(b_);
    } else {
      dzialanie_ = kAfterEquals;
    }
  }

  // _WYNIK and _STRYJ: the pending operation on A and B.
  std::string Wynik() {
    std::string result = kalk::Compute(a_, dzialanie_, b_);
    if (kalk::IsOverflow(result)) LineOut("\a");
    return result;
  }

  // --- Tape ---------------------------------------------------------------------
  // PUSTE: the tape grows by one row; row 22 is then empty.
  void Puste() {
    SetColour(kTapeColour);
    if (gora_ - 1 >= 0) ClearRect(gora_ - 1, lx_, gora_ - 1, Right());
    gora_ = std::max(0, gora_ - 1);
    ScrollRect(gora_, lx_, kTapeBottom, Right(), 1);
  }

  // _SAY_XY: the non-blank characters of text on the tape's bottom row from col.
  void SayXy(int col, std::string_view text) {
    SetColour(kTapeColour);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != ' ') WriteAt(kTapeBottom, col + static_cast<int>(i), text.substr(i, 1));
  }
  void SayNumber(const std::string& operand) { SayXy(lx_, kalk::DisplayCut(operand)); }
  void SayOperator(char op) { SayXy(Right(), std::string(1, op)); }
  void SaySeparator() { SayXy(lx_, std::string(kalk::kWidth, '-')); }

  void ShowEntry(const std::string& operand) {
    SetColour(kEntryColour);
    WriteAt(kEntryRow, lx_, kalk::DisplayCut(operand));
  }

  // Moves the calculator with its tape one column.
  void Move(int by) {
    std::string tape = SaveRect(gora_, lx_, kTapeBottom, Right());
    std::string box = SaveRect(kTapeBottom, lx_ - 1, kCaptionRow, lx_ + kalk::kWidth);
    RestoreRect(0, 0, kLastRow, kLastCol, screen_);
    lx_ += by;
    RestoreRect(gora_, lx_, kTapeBottom, Right(), tape);
    RestoreRect(kTapeBottom, lx_ - 1, kCaptionRow, lx_ + kalk::kWidth, box);
  }

  int Right() const { return lx_ + kalk::kWidth - 1; }

  int& lx_;                     // LX_KALK
  std::string a_ = kalk::Zero();  // A
  std::string b_ = kalk::Zero();  // B
  char dzialanie_ = '+';        // DZIALANIE
  char obrabiane_ = 'A';        // OBRABIANE
  char zn_ = ' ';               // ZN
  int gora_ = kTapeBottom;      // GORA
  bool sa_liczby_ = false;      // SA_LICZBY
  VarHandle target_;            // the variable of the field being entered (NAZ_GET)
  // The screen as it was at the start.
  int row_ = 0, col_ = 0, shape_ = 0;
  std::string colour_;
  std::string screen_;
};

}  // namespace

bool Kalkulator() {
  CallPlace place("KALKULATOR");
  Calculator calculator;
  calculator.Run();
  return true;
}

void Kalk() {
  CallPlace place("KALK");
  SetHotKey(key::kAltK);
  Kalkulator();
  SetHotKey(key::kAltK, Kalk);
}

}  // namespace skelbo2::console
