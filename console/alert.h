// Alert boxes: a centred red box with a message and buttons, waiting for a choice.
//
//   int answer = console::Alert("Cannot Create Printer");             // " Ok "
//   int answer = console::Alert(text, {"Quit", "Retry", "Default"});  // 1..3, 0 = Esc
//
// The message is split into lines at each ";"; a line longer than 58
// characters is broken at the last blank or tab within its first 58
// characters (the blank is dropped), or at 58 when it has none. At most 20
// lines are shown (what fits between the frame rows of a 25-row screen).
//
// Buttons are the non-empty texts given, "Ok" when there are none. The box
// and its text are "W+/R", the selected button "W+/B". Sizes, with H lines:
//   button total = sum of (length + 4)
//   inner width  = max(longest line + 2, plus 4 more for a single line;
//                      button total + 2)
//   top  = (max row - (H + 4)) / 2, halves up;  rows top .. top + H + 3
//   left = (max col - (inner + 2)) / 2, halves up;  columns left .. left + inner + 1
//   line i (1-based) on row top + i from column left + 1 + (inner - length) / 2, halves up
//   buttons on row top + H + 2, the first at left + (inner - total) / 2 + 2
//   (rounded down), each next one its length + 4 further; each is drawn as
//   a blank, its text and a blank.
// Keys: Enter or Space choose the selected button (the first at the start);
// Esc gives 0; Left or Shift-Tab select the previous button, Right or Tab the
// next, wrapping around; the first letter of a button (case ignored)
// chooses the first such button; a left mouse click on a button chooses it.
// Other keys are ignored. Afterwards the screen under the box, the colour
// list, the cursor shape and position are as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::console {

// Where everything of an alert stands.
struct AlertLayout {
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
  int top = 0, left = 0, bottom = 0, right = 0;  // the frame
  int inner_width = 0;
  struct Place {
    int row = 0;
    int col = 0;
  };
  std::vector<Place> line_places;
  std::vector<Place> button_places;  // where " text " starts
};

// The message split into lines by the rules above.
std::vector<std::string> SplitAlertMessage(std::string_view message);

// The layout of an alert on the current screen.
AlertLayout LayOutAlert(std::string_view message, const std::vector<std::string>& options);

// Shows the alert, waits for a choice and returns the chosen button's number
// (1-based), or 0 after Esc.
int Alert(std::string_view message, const std::vector<std::string>& options = {});

}  // namespace skelbo2::console
