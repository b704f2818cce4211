#include "platform/key_codes.h"

#include "platform/cp852.h"

namespace skelbo2::platform {

std::string KeyName(int code) {
  if (code == key::kSpace) return "Space";
  if (code == key::kCtrlShiftTab) return "Ctrl-Shift-Tab";
  if (code == key::kMouseClick) return "mouse click";
  // A special key's column. The plain column names only codes that are not
  // typed characters: 42 is '*' whether typed on the keypad or not.
  std::string name;
  for (const SpecialKeyRow& row : kSpecialKeys) {
    if (code == row.plain && (code < ' ' || code > '~')) name = row.name;
    else if (code == row.shift) name = std::string("Shift-") + row.name;
    else if (code == row.ctrl) name = std::string("Ctrl-") + row.name;
    else if (code == row.alt) name = std::string("Alt-") + row.name;
    if (!name.empty()) break;
  }
  // Ctrl-letters share their codes with special keys.
  if (code >= 1 && code <= 26) {
    std::string ctrl = std::string("Ctrl-") + static_cast<char>('A' + code - 1);
    return name.empty() ? ctrl : name + " / " + ctrl;
  }
  if (!name.empty()) return name;
  for (int c = ' '; c <= '~'; ++c)
    if (code != 0 && key::AltChar(c) == code && !(c >= 'a' && c <= 'z')) return std::string("Alt-") + static_cast<char>(c);
  if (code > ' ' && code <= '~') return std::string(1, static_cast<char>(code));
  if (code >= 128 && code <= 255) return Cp852ToUtf8(std::string(1, static_cast<char>(code)));
  return "?";
}

}  // namespace skelbo2::platform
