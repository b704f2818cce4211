#include "pdf/pdf_screen.h"

#include "core/runtime.h"

namespace skelbo2::pdf {
namespace {
PdfScreen& Screen() { return core::rt().Get<PdfScreen>(); }
}  // namespace

// Until field entry is available the prompt leaves the field as it is, which
// is what Esc does: the default name is used.
std::string AskPdfName(std::string field) {
  auto& s = Screen();
  return s.ask_name ? s.ask_name(std::move(field)) : field;
}

void ShowPdfMessage(std::string_view text, int seconds) {
  auto& s = Screen();
  if (s.show_message) s.show_message(text, seconds);
}

void SavePdfScreen() {
  auto& s = Screen();
  if (s.save_screen) s.save_screen();
}

void RestorePdfScreen() {
  auto& s = Screen();
  if (s.restore_screen) s.restore_screen();
}

}  // namespace skelbo2::pdf
