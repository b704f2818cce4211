// Turning Win32 console key events into the system's key codes.
//
// The console reports each key press as a virtual-key code, the character it
// typed (UTF-16) and the modifier state. The rules, in order:
//  1. a character of code page 852 above 127 (a Polish letter, also one typed
//     with AltGr) is its byte, whatever the modifiers;
//  2. a special key (function keys, arrows, the editing block, Backspace,
//     Tab, Esc, Enter, the keypad's * + - /) is its code in the column the
//     modifiers choose: Alt (left or right), Ctrl, Shift, else plain
//     (SpecialKeyCode: Ctrl and Shift together give the plain code, but for
//     Ctrl-Shift-Tab);
//  3. a character 32..127 is its byte; with Alt, letters, digits, the comma
//     and the full stop give their Alt codes;
//  4. Ctrl-A .. Ctrl-Z (characters 1..26) are 1..26;
//  5. anything else (a modifier alone, a release) gives nothing.
// Holding Alt and typing a number on the keypad gives that character when Alt
// is released: the console reports it on the release of Alt, which is the one
// release taken.
//
// Kept free of <windows.h> so that the table is tested on every OS; the
// constants are the Win32 values.
#pragma once

#include <cstdint>
#include <optional>

namespace skelbo2::platform::win32keys {

// Virtual-key codes.
inline constexpr uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10;
inline constexpr uint16_t kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B;
inline constexpr uint16_t kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
inline constexpr uint16_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
inline constexpr uint16_t kVkInsert = 0x2D, kVkDelete = 0x2E;
inline constexpr uint16_t kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E;
inline constexpr uint16_t kVkDivide = 0x6F, kVkF1 = 0x70, kVkF12 = 0x7B;
inline constexpr uint16_t kVkOemComma = 0xBC, kVkOemPeriod = 0xBE;

// Control key state bits.
inline constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;

struct KeyEvent {
  bool down = true;
  uint16_t vk = 0;
  char16_t ch = 0;      // the character typed, 0 for none
  uint32_t state = 0;   // control key state
};

// The key code of one console key event; nothing for events that are no key.
std::optional<int> TranslateKey(const KeyEvent& e);

}  // namespace skelbo2::platform::win32keys
