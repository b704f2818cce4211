/*
 * Shows every message form through one routine, Show: it keeps the cursor position and the colour
 * list, saves the screen under the window unless the form stays, draws the double frame and the
 * centred text, and waits as the form asks. It then puts back the colours, the screen and the
 * cursor, in that order. The public functions only pick a form, and each returns true.
 */
#include "console/_fun1.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"

namespace skelbo2::console {
namespace {

constexpr int kTop = MessageWindowPlace::kTop, kLeft = MessageWindowPlace::kLeft;
constexpr int kBottom = MessageWindowPlace::kBottom, kRight = MessageWindowPlace::kRight;
constexpr int kSavedBottom = MessageWindowPlace::kSavedBottom;
constexpr int kTextRow = MessageWindowPlace::kTextRow;

enum class Form { kTimed, kStay, kAlert };

void Show(std::string_view text, Form form, double seconds) {
  int row = Row(), col = Col();
  std::string saved;
  if (form != Form::kStay) saved = SaveRect(kTop, kLeft, kSavedBottom, kRight);
  std::string colours = SetColour("");
  ClearRect(kTop, kLeft, kBottom, kRight);
  SetPos(kTop, kLeft);
  // An alert waiting exactly 1 second is drawn like the timed message; 0 seconds gets the
  // key-waiting text colour, any other value the bright one.
  if (form == Form::kAlert && seconds != 1) {
    SetColour("W+/R");
    DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
    SetColour(seconds == 0 ? "\"RG+/N\"" : "\"R+/N\"");
  } else {
    SetColour("0/7");
    DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
    SetColour("\"W+/N\"");
  }
  // A text longer than 121 characters would start left of the screen: it starts at column 0.
  int text_col = std::max(0, 31 + (41 - static_cast<int>(text.size())) / 2);
  // A 21-character text starts at 31 + 20 / 2 = 41; a 130-character one gives 31 + (-89) / 2 = 31
  // - 44 = -13, clamped to 0.
  WriteAt(kTextRow, text_col, text);
  switch (form) {
    case Form::kTimed:
      Pause(1);
      break;
    case Form::kAlert:
      if (seconds == 0) {
        ReadKey(0);
      } else {
        Pause(seconds);
      }
      break;
    case Form::kStay:
      Refresh();  // stays up while the program works on
      break;
  }
  SetColour(colours);
  // The staying form saved nothing, so its window is left on the screen.
  if (form != Form::kStay) RestoreRect(kTop, kLeft, kSavedBottom, kRight, saved);
  SetPos(row, col);
}

}  // namespace

void DrawMessageFrame() {
  ClearRect(kTop, kLeft, kBottom, kRight);
  DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
}

bool ShowMessage(std::string_view text) {
  Show(text, Form::kTimed, 1);
  return true;
}

bool ShowMessageStaying(std::string_view text) {
  Show(text, Form::kStay, 0);
  return true;
}

bool ShowWarning(std::string_view text, double seconds) {
  Show(text, Form::kAlert, seconds);  // a negative wait does not wait (Pause)
  return true;
}

bool ShowMessageAs(std::string_view text, const core::Value& second) {
  if (second.is_number()) return ShowWarning(text, second.number());
  if (second.is_nil()) return ShowMessage(text);
  return ShowMessageStaying(text);
}

}  // namespace skelbo2::console
