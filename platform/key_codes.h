// The system's key codes: what every key press becomes, whatever the keyboard
// or terminal, and their readable names.
//
// A key press is a key and the modifiers held with it. Special keys (F1..F12,
// arrows, Home...) have one code per column: plain, Shift, Ctrl and Alt, all in
// kSpecialKeys below, which is the only place those numbers are written; the
// named constants in namespace key and the names KeyName() gives are derived
// from it. Character keys are their code page 852 byte; Ctrl with a letter is
// 1..26 and Alt with a letter, digit, ',' or '.' has a code of its own
// (AltChar). Several keys share a code with a Ctrl-letter (Ctrl-A = Home = 1):
// the system treats them alike.
//
// The column is chosen in the order Alt, Ctrl, Shift; Ctrl and Shift together
// give the plain code, except Ctrl-Shift-Tab (423); a column without a code of
// its own gives the plain code. Decoders keep key and modifiers apart and call
// SpecialKeyCode() / CharKeyCode() only once the whole press is known.
#pragma once

#include <string>

namespace skelbo2::platform {

// Special keys; the order is that of kSpecialKeys.
enum class SpecialKey {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kBackspace, kTab, kEsc, kEnter, kPadStar, kPadPlus, kPadMinus, kPadSlash,
};

// Modifier bits.
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

// A column without a code of its own.
inline constexpr int kNoCode = 0x7fffffff;

struct SpecialKeyRow {
  SpecialKey key;
  const char* name;
  int plain, shift, ctrl, alt;
};

// The key-code table.
inline constexpr SpecialKeyRow kSpecialKeys[] = {
    {SpecialKey::kF1, "F1", 28, -10, -20, -30},
    {SpecialKey::kF2, "F2", -1, -11, -21, -31},
    {SpecialKey::kF3, "F3", -2, -12, -22, -32},
    {SpecialKey::kF4, "F4", -3, -13, -23, -33},
    {SpecialKey::kF5, "F5", -4, -14, -24, -34},
    {SpecialKey::kF6, "F6", -5, -15, -25, -35},
    {SpecialKey::kF7, "F7", -6, -16, -26, -36},
    {SpecialKey::kF8, "F8", -7, -17, -27, -37},
    {SpecialKey::kF9, "F9", -8, -18, -28, -38},
    {SpecialKey::kF10, "F10", -9, -19, -29, -39},
    {SpecialKey::kF11, "F11", -40, -42, -44, -46},
    {SpecialKey::kF12, "F12", -41, -43, -45, -47},
    {SpecialKey::kUp, "Up", 5, 425, 397, 408},
    {SpecialKey::kDown, "Down", 24, 427, 401, 416},
    {SpecialKey::kLeft, "Left", 19, 424, 26, 411},
    {SpecialKey::kRight, "Right", 4, 426, 2, 413},
    {SpecialKey::kHome, "Home", 1, 430, 29, 407},
    {SpecialKey::kEnd, "End", 6, 431, 23, 415},
    {SpecialKey::kPgUp, "PgUp", 18, 432, 31, 409},
    {SpecialKey::kPgDn, "PgDn", 3, 433, 30, 417},
    {SpecialKey::kIns, "Ins", 22, 428, 402, 418},
    {SpecialKey::kDel, "Del", 7, 429, 403, 419},
    {SpecialKey::kBackspace, "Backspace", 8, kNoCode, 127, 270},
    {SpecialKey::kTab, "Tab", 9, 271, 404, 421},
    {SpecialKey::kEsc, "Esc", 27, kNoCode, 27, 257},
    {SpecialKey::kEnter, "Enter", 13, 434, 10, 284},
    {SpecialKey::kPadStar, "keypad *", 42, kNoCode, 406, 311},
    {SpecialKey::kPadPlus, "keypad +", 43, kNoCode, 400, 334},
    {SpecialKey::kPadMinus, "keypad -", 45, kNoCode, 398, 330},
    {SpecialKey::kPadSlash, "keypad /", 47, kNoCode, 405, 420},
};
inline constexpr int kSpecialKeyCount = sizeof kSpecialKeys / sizeof kSpecialKeys[0];

// The one code that no single column gives.
inline constexpr int kCtrlShiftTabCode = 423;

// The key code of a special key held with the modifiers.
constexpr int SpecialKeyCode(SpecialKey key, int mods) {
  const SpecialKeyRow& row = kSpecialKeys[static_cast<int>(key)];
  int code = row.plain;
  if (mods & kModAlt) {
    code = row.alt;
  } else if ((mods & kModCtrl) && (mods & kModShift)) {
    code = key == SpecialKey::kTab ? kCtrlShiftTabCode : row.plain;
  } else if (mods & kModCtrl) {
    code = row.ctrl;
  } else if (mods & kModShift) {
    code = row.shift;
  }
  return code == kNoCode ? row.plain : code;
}

namespace key {
// Alt with a letter ('a'..'z' or 'A'..'Z'), a digit, ',' or '.'; 0 for other characters.
constexpr int AltChar(int c) {
  constexpr int kLetters[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return 376 + (c - '1');
  if (c == '0') return 385;
  if (c == ',') return 307;
  if (c == '.') return 308;
  return 0;
}
}  // namespace key

// The key code of a character key (ASCII 32..126) held with the modifiers:
// Alt with a character that has an Alt code gives it, Ctrl with a letter gives
// 1..26, Shift with a small letter the capital; otherwise the character.
constexpr int CharKeyCode(int c, int mods) {
  if (mods & kModAlt) return key::AltChar(c) ? key::AltChar(c) : c;
  if (mods & kModCtrl) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? (c & 0x1F) : c;
  if ((mods & kModShift) && c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return c;
}

namespace key {
constexpr int Code(SpecialKey k, int mods = 0) { return SpecialKeyCode(k, mods); }

inline constexpr int kNone = 0;
inline constexpr int kHome = Code(SpecialKey::kHome), kEnd = Code(SpecialKey::kEnd);
inline constexpr int kUp = Code(SpecialKey::kUp), kDown = Code(SpecialKey::kDown);
inline constexpr int kLeft = Code(SpecialKey::kLeft), kRight = Code(SpecialKey::kRight);
inline constexpr int kPgUp = Code(SpecialKey::kPgUp), kPgDn = Code(SpecialKey::kPgDn);
inline constexpr int kIns = Code(SpecialKey::kIns), kDel = Code(SpecialKey::kDel);
inline constexpr int kBackspace = Code(SpecialKey::kBackspace), kTab = Code(SpecialKey::kTab);
inline constexpr int kEnter = Code(SpecialKey::kEnter), kEsc = Code(SpecialKey::kEsc);
inline constexpr int kCtrlRight = Code(SpecialKey::kRight, kModCtrl);
inline constexpr int kCtrlLeft = Code(SpecialKey::kLeft, kModCtrl);
inline constexpr int kCtrlHome = Code(SpecialKey::kHome, kModCtrl);
inline constexpr int kCtrlEnd = Code(SpecialKey::kEnd, kModCtrl);
inline constexpr int kCtrlPgUp = Code(SpecialKey::kPgUp, kModCtrl);
inline constexpr int kCtrlPgDn = Code(SpecialKey::kPgDn, kModCtrl);
inline constexpr int kCtrlEnter = Code(SpecialKey::kEnter, kModCtrl);
inline constexpr int kCtrlBackspace = Code(SpecialKey::kBackspace, kModCtrl);
inline constexpr int kShiftTab = Code(SpecialKey::kTab, kModShift);
inline constexpr int kCtrlShiftTab = Code(SpecialKey::kTab, kModCtrl | kModShift);
inline constexpr int kSpace = ' ';

// Function key n (1..12) in the plain, Shift, Ctrl and Alt columns.
constexpr int F(int n) { return Code(static_cast<SpecialKey>(n - 1)); }
constexpr int ShiftF(int n) { return Code(static_cast<SpecialKey>(n - 1), kModShift); }
constexpr int CtrlF(int n) { return Code(static_cast<SpecialKey>(n - 1), kModCtrl); }
constexpr int AltF(int n) { return Code(static_cast<SpecialKey>(n - 1), kModAlt); }

inline constexpr int kF1 = F(1), kF2 = F(2), kF3 = F(3), kF4 = F(4), kF5 = F(5), kF6 = F(6);
inline constexpr int kF7 = F(7), kF8 = F(8), kF9 = F(9), kF10 = F(10), kF11 = F(11), kF12 = F(12);
inline constexpr int kAltF5 = AltF(5), kCtrlF5 = CtrlF(5);
inline constexpr int kAltK = AltChar('k'), kAltP = AltChar('p'), kAltE = AltChar('e');
inline constexpr int kAltW = AltChar('w'), kAltT = AltChar('t'), kAltB = AltChar('b');

// A left mouse-button click (InputEvent::Kind::kClick carries this code).
inline constexpr int kMouseClick = 1002;
}  // namespace key

// A readable name of a key code ("Alt-F5", "Home / Ctrl-A", "a", "ż"); "?" for
// a code no key gives.
std::string KeyName(int code);

}  // namespace skelbo2::platform
