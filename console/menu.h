// Light-bar menus: prompts shown on the screen, one of them highlighted, chosen
// with the arrow keys, Enter or the first character of a prompt.
//
//   core::Value choice = 2;
//   console::AddPrompt(16, 48, "1. LPT1");
//   console::AddPrompt(17, 48, "2. LPT2");
//   int chosen = console::MenuTo(console::VarHandle::Of(choice));  // 0 after Esc
//
// The menu starts on the prompt the variable names (1 when it holds no
// number or one below 1, the last prompt when above their count) and hides
// the cursor. The current prompt is drawn in the enhanced colour, the others
// in the standard colour. Keys:
//   Down, Right   next prompt (from the last to the first when wrap is on)
//   Up, Left      previous prompt (from the first to the last when wrap is on)
//   Home, End     first, last prompt
//   Enter, PgUp, PgDn   choose the current prompt
//   Esc           end with 0
//   other keys    choose the first prompt whose text, leading blanks
//                 skipped, begins with that character (case ignored)
// A hot key runs its action in place of the key; the variable holds the
// current prompt while it runs and the menu goes on from the prompt the
// variable names afterwards. At the end the variable gets the choice, the
// pending prompts are forgotten, the cursor stands at row 23, column 0 and
// has its former shape again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/field_entry.h"

namespace skelbo2::console {

// Shows text at (row, col) in the standard colour and adds it to the pending menu.
void AddPrompt(int row, int col, std::string_view text);

// Runs the menu over the pending prompts; returns the chosen prompt's number
// (1-based) or 0 after Esc, which it also stores into choice. Without pending
// prompts it returns 0 at once.
int MenuTo(const VarHandle& choice);

// The prompts added since the last menu ran.
struct MenuPrompt {
  int row = 0;
  int col = 0;
  std::string text;
};
const std::vector<MenuPrompt>& PendingPrompts();

}  // namespace skelbo2::console
