/*
 * Checks the key-code table and what is derived from it: the numbers behind the named constants,
 * the column picked for each modifier mix, that modified special keys outside the Ctrl-letter
 * range never share a code, and the names KeyName gives.
 */
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace skelbo2::platform {
namespace {

// Each constant is compared with a fixed number, and the failure message names the code through
// KeyName.
TEST(KeyCodes, NamedConstantsAreTheTablesCodes) {
  // The codes other programs of the suite and the key tables of the screens
  // are written against.
  struct Case {
    int constant, code;
  } cases[] = {
      {key::kHome, 1},       {key::kCtrlRight, 2}, {key::kPgDn, 3},          {key::kRight, 4},
      {key::kUp, 5},         {key::kEnd, 6},       {key::kDel, 7},           {key::kBackspace, 8},
      {key::kTab, 9},        {key::kCtrlEnter, 10}, {key::kEnter, 13},       {key::kPgUp, 18},
      {key::kLeft, 19},      {key::kIns, 22},      {key::kCtrlEnd, 23},      {key::kDown, 24},
      {key::kCtrlLeft, 26},  {key::kEsc, 27},      {key::kF1, 28},           {key::kCtrlHome, 29},
      {key::kCtrlPgDn, 30},  {key::kCtrlPgUp, 31}, {key::kCtrlBackspace, 127}, {key::kF2, -1},
      {key::kF10, -9},       {key::kF11, -40},     {key::kF12, -41},         {key::kShiftTab, 271},
      {key::kCtrlShiftTab, 423}, {key::kAltK, 293}, {key::kAltP, 281},       {key::kAltE, 274},
      {key::kAltW, 273},     {key::kAltT, 276},    {key::kAltB, 304},        {key::kAltF5, -34},
      {key::kCtrlF5, -24},   {key::ShiftF(1), -10}, {key::AltF(12), -47},    {key::CtrlF(11), -44},
  };
  for (const auto& c : cases) EXPECT_EQ(c.constant, c.code) << KeyName(c.code);
}

TEST(KeyCodes, ColumnsChosenAltThenCtrlThenShift) {
  // Alt outranks Ctrl, so Up gives its Alt column, 408.
  EXPECT_EQ(SpecialKeyCode(SpecialKey::kUp, kModAlt | kModCtrl), 408);
  EXPECT_EQ(SpecialKeyCode(SpecialKey::kUp, kModCtrl | kModShift), 5);  // plain
  // Esc has kNoCode in the Shift column, so it falls back to plain 27.
  EXPECT_EQ(SpecialKeyCode(SpecialKey::kEsc, kModShift), 27);           // no Shift code
  // Alt again outranks Ctrl: 'k' gives AltChar's 293.
  EXPECT_EQ(CharKeyCode('k', kModAlt | kModCtrl), 293);
  // '-' has no Alt code, so it stays itself.
  EXPECT_EQ(CharKeyCode('-', kModAlt), '-');
  // 'a' & 0x1F is 1.
  EXPECT_EQ(CharKeyCode('a', kModCtrl), 1);
  EXPECT_EQ(CharKeyCode('q', kModShift), 'Q');
}

TEST(KeyCodes, EveryModifiedSpecialKeyHasItsOwnCode) {
  // Outside the Ctrl-letters a code means one key press only.
  std::set<int> seen;
  for (const SpecialKeyRow& row : kSpecialKeys) {
    for (int code : {row.shift, row.ctrl, row.alt}) {
      // Codes that are kNoCode, 127 or in 1..31 are skipped, because they coincide with
      // Ctrl-letters or plain keys; Ctrl-Right is 2, the same as Ctrl-B.
      if (code == kNoCode || code == 27 || code == 127 || (code >= 1 && code <= 31)) continue;
      // insert().second is false when the code was already seen.
      EXPECT_TRUE(seen.insert(code).second) << code;
    }
  }
}

// 42 is named "*" because the plain column names only untyped codes, and 10 gets both the
// special-key and Ctrl-letter names.
TEST(KeyCodes, Names) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {-34, "Alt-F5"},        {30, "Ctrl-PgDn"},        {293, "Alt-K"},
      {0xBE, "\xc5\xbc"},     {2, "Ctrl-Right / Ctrl-B"}, {1, "Home / Ctrl-A"},
      {10, "Ctrl-Enter / Ctrl-J"}, {11, "Ctrl-K"},      {27, "Esc"},
      {28, "F1"},             {32, "Space"},            {42, "*"},
      {127, "Ctrl-Backspace"}, {257, "Alt-Esc"},        {271, "Shift-Tab"},
      {423, "Ctrl-Shift-Tab"}, {376, "Alt-1"},          {1002, "mouse click"},
      {0, "?"},               {9999, "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace skelbo2::platform
