/*
 * Wraps one entry on the screen's last row: both bottom rows are saved first and put back after
 * the read, whatever key ends the entry.
 */
#include "report/viewer_prompt.h"

#include "console/console.h"
#include "console/field_entry.h"

namespace skelbo2::report {

int BottomRowPrompt(const std::function<void()>& draw) {
  // One row above the prompt row: it is saved and restored, though never cleared.
  constexpr int kTop = console::kLastRow - 1;
  std::string saved = console::SaveRect(kTop, 0, console::kLastRow, console::kLastCol);
  console::SetColour("");
  console::ClearRect(console::kLastRow, 0, console::kLastRow, console::kLastCol);
  console::SetCursorShape(1);
  console::ClearGets();
  draw();
  console::Read();
  int last = console::LastKey();
  console::SetCursorShape(0);
  console::SetColour("N/W");
  console::RestoreRect(kTop, 0, console::kLastRow, console::kLastCol, saved);
  return last;
}

}  // namespace skelbo2::report
