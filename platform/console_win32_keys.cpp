/*
 * Turns one Win32 console key record into the program's integer key code, or nothing when the
 * record makes no key. The order of the checks decides the result: a release yields only a
 * character typed on the keypad with Alt held, a non-ASCII character wins as its CP852 byte, then
 * special keys with modifier bits, printable ASCII, Ctrl letters, and last letters known only by
 * their virtual key.
 */
#include "platform/console_win32_keys.h"

#include "platform/console_backend.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"

namespace skelbo2::platform::win32keys {
namespace {

std::optional<SpecialKey> Special(uint16_t vk) {
  // Relies on F1 to F12 being consecutive in both numberings: F5 gives kF1 plus 4.
  if (vk >= kVkF1 && vk <= kVkF12) return static_cast<SpecialKey>(static_cast<int>(SpecialKey::kF1) + (vk - kVkF1));
  switch (vk) {
    case kVkUp: return SpecialKey::kUp;
    case kVkDown: return SpecialKey::kDown;
    case kVkLeft: return SpecialKey::kLeft;
    case kVkRight: return SpecialKey::kRight;
    case kVkHome: return SpecialKey::kHome;
    case kVkEnd: return SpecialKey::kEnd;
    case kVkPrior: return SpecialKey::kPgUp;
    case kVkNext: return SpecialKey::kPgDn;
    case kVkInsert: return SpecialKey::kIns;
    case kVkDelete: return SpecialKey::kDel;
    case kVkBack: return SpecialKey::kBackspace;
    case kVkTab: return SpecialKey::kTab;
    case kVkEscape: return SpecialKey::kEsc;
    case kVkReturn: return SpecialKey::kEnter;
    case kVkMultiply: return SpecialKey::kPadStar;
    case kVkAdd: return SpecialKey::kPadPlus;
    case kVkSubtract: return SpecialKey::kPadMinus;
    case kVkDivide: return SpecialKey::kPadSlash;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<int> TranslateKey(const KeyEvent& e) {
  const bool alt = e.state & (kLeftAlt | kRightAlt);
  const bool ctrl = e.state & (kLeftCtrl | kRightCtrl);
  const bool shift = e.state & kShift;
  if (!e.down) {
    // Alt released after a number typed on the keypad: the character it makes.
    if (e.vk == kVkMenu && e.ch != 0) {
      std::optional<uint8_t> b = UnicodeToCp852(e.ch);
      // A character with no CP852 byte, or byte 0, makes no key.
      if (b && *b != 0) return *b;
    }
    return std::nullopt;
  }
  // Checked before the special keys; only bytes from 0x80 count, so a character mapping to ASCII
  // falls through to the later checks.
  if (e.ch >= 0x80) {
    std::optional<uint8_t> b = UnicodeToCp852(e.ch);
    if (b && *b >= 0x80) return *b;
  }
  if (std::optional<SpecialKey> special = Special(e.vk)) {
    int mods = (alt ? kModAlt : 0) | (ctrl ? kModCtrl : 0) | (shift ? kModShift : 0);
    return SpecialKeyCode(*special, mods);
  }
  if (e.ch >= 32 && e.ch <= 127) {
    if (alt) {
      // AltChar gives 0 for a character with no Alt code, and the plain character is returned
      // instead.
      if (int code = key::AltChar(e.ch); code != 0) return code;
    }
    return static_cast<int>(e.ch);
  }
  // Control characters 1 to 26 pass only with Ctrl held.
  if (e.ch >= 1 && e.ch <= 26 && ctrl) return static_cast<int>(e.ch);
  if (e.ch == 0) {
    // Some consoles give no character for a letter held with Alt or Ctrl:
    // the key itself says which.
    const bool letter = e.vk >= 'A' && e.vk <= 'Z';
    const bool digit = e.vk >= '0' && e.vk <= '9';
    if (alt && (letter || digit)) return key::AltChar(e.vk);
    if (alt && e.vk == kVkOemComma) return key::AltChar(',');
    if (alt && e.vk == kVkOemPeriod) return key::AltChar('.');
    // Ctrl with C, for example, gives 'C' - 'A' + 1 = 3.
    if (ctrl && letter) return e.vk - 'A' + 1;
  }
  return std::nullopt;
}

}  // namespace skelbo2::platform::win32keys
