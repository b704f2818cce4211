/*
 * Each screen step of the PDF export first looks in the PdfScreen held by the runtime root and,
 * when a replacement function is set there, hands the whole call to it; otherwise it draws through
 * the console. SavePdfScreen and RestorePdfScreen share one SavedScreen, also kept in the runtime
 * root, so a restore gives back the cells, cursor position and shape of the latest save and
 * belongs after it.
 */
#include "pdf/pdf_screen.h"

#include "console/console.h"
#include "console/field_entry.h"
#include "console/message_window.h"
#include "core/runtime.h"

namespace skelbo2::pdf {
namespace {

// What the export found on the screen, put back when it ends.
struct SavedScreen {
  std::string cells;
  int row = 0, col = 0, shape = 1;
};

PdfScreen& Screen() { return core::rt().Get<PdfScreen>(); }
SavedScreen& Saved() { return core::rt().Get<SavedScreen>(); }

}  // namespace

std::string AskPdfName(std::string field) {
  auto& s = Screen();
  if (s.ask_name) return s.ask_name(std::move(field));
  console::SetColour("");
  console::ClearScreen();
  console::SetPos(0, 0);
  console::ClearGets();
  console::SetColour("R+/N");
  console::DrawBox(9, 8, 11, 70, console::kDoubleFrame);
  console::SetColour("");
  const std::string_view prompt = "nazwa pliku PDF:";
  console::WriteAt(10, 10, prompt);
  core::Value name = std::move(field);
  // The field starts one column past the prompt, 10 + 16 + 1 = 27, and its picture of 30
  // characters limits the name to 30.
  console::Get(10, 10 + static_cast<int>(prompt.size()) + 1, console::VarHandle::Of(name), std::string(30, 'X'));
  console::Read();  // Esc leaves the field as it was
  return name.text();
}

void ShowPdfMessage(std::string_view text, int seconds) {
  auto& s = Screen();
  if (s.show_message) return s.show_message(text, seconds);
  // Only a time of 1 uses the plain message; any other count goes to the warning with that count.
  if (seconds == 1) console::ShowMessage(text);
  else console::ShowWarning(text, seconds);
}

void SavePdfScreen() {
  auto& s = Screen();
  if (s.save_screen) return s.save_screen();
  SavedScreen& saved = Saved();
  saved.row = console::Row();
  saved.col = console::Col();
  saved.shape = console::CursorShape();
  saved.cells = console::SaveRect();
}

void RestorePdfScreen() {
  auto& s = Screen();
  if (s.restore_screen) return s.restore_screen();
  const SavedScreen& saved = Saved();
  // Covers the whole screen, corner to corner, as the saved cells were taken.
  console::RestoreRect(0, 0, console::kLastRow, console::kLastCol, saved.cells);
  console::SetPos(saved.row, saved.col);
  console::SetCursorShape(saved.shape);
}

}  // namespace skelbo2::pdf
