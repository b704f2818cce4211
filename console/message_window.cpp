#include "console/message_window.h"

#include <algorithm>
#include <cstddef>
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

// The text's first column: centred in the window's 41 columns, further left
// as it grows, never left of column 0.
int TextColumn(std::string_view text) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  return static_cast<int>(std::max<std::ptrdiff_t>(0, 31 + (41 - length) / 2));
}

// The columns the message draws on: the window's, widened to the text's where
// the text passes the frame ("Skopiowano do " and a long name), so that the
// forms that put the screen back leave none of the text behind.
struct Columns {
  int left, right;
};
Columns DrawnColumns(std::string_view text) {
  const int first = TextColumn(text);
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  const auto last = std::min<std::ptrdiff_t>(kLastCol, first + length - 1);
  return {std::min(kLeft, first), static_cast<int>(std::max<std::ptrdiff_t>(kRight, last))};
}

void Show(std::string_view text, Form form, double seconds) {
  int row = Row(), col = Col();
  const Columns drawn = DrawnColumns(text);
  std::string saved;
  if (form != Form::kStay) saved = SaveRect(kTop, drawn.left, kSavedBottom, drawn.right);
  std::string colours = SetColour("");
  ClearRect(kTop, kLeft, kBottom, kRight);
  SetPos(kTop, kLeft);
  if (form == Form::kAlert && seconds != 1) {
    SetColour("W+/R");
    DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
    SetColour(seconds == 0 ? "\"RG+/N\"" : "\"R+/N\"");
  } else {
    SetColour("0/7");
    DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
    SetColour("\"W+/N\"");
  }
  WriteAt(kTextRow, TextColumn(text), text);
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
  if (form != Form::kStay) RestoreRect(kTop, drawn.left, kSavedBottom, drawn.right, saved);
  SetPos(row, col);
}

}  // namespace

void DrawMessageFrame() {
  ClearRect(kTop, kLeft, kBottom, kRight);
  DrawBox(kTop, kLeft, kBottom, kRight, kDoubleFrame);
}

std::string SaveUnderMessageWindow() { return SaveRect(kTop, kLeft, kSavedBottom, kRight); }

void RestoreUnderMessageWindow(std::string_view saved) { RestoreRect(kTop, kLeft, kSavedBottom, kRight, saved); }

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
