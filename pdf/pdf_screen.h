// What the PDF export shows and asks on the screen, kept in one place.
//
// The name prompt (a double box and a 30-character field), the progress
// message and the saving of the screen, drawn through the console. Each can
// be replaced through PdfScreen in the runtime root (tests script them).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace skelbo2::pdf {

struct PdfScreen {
  // Runs the name prompt on a field holding field (30 blanks) and returns the
  // field's text as the user left it (Esc leaves it unchanged).
  std::function<std::string(std::string field)> ask_name;
  // Shows a message for up to seconds (a key ends the wait early).
  std::function<void(std::string_view text, int seconds)> show_message;
  // Saves what the export draws over and puts it back afterwards.
  std::function<void()> save_screen;
  std::function<void()> restore_screen;
};

// The name prompt: the double box and "nazwa pliku PDF:" with its field.
std::string AskPdfName(std::string field);
void ShowPdfMessage(std::string_view text, int seconds);
void SavePdfScreen();
void RestorePdfScreen();

}  // namespace skelbo2::pdf
