/*
 * Splits the message into lines, places the box, its lines and its buttons on the current screen,
 * and runs the box. Alert gets its layout from LayOutAlert, which gets its lines from
 * SplitAlertMessage. Alert saves the screen under the box, the cursor position and shape and the
 * colour list, then draws and reads events until a button or Esc is chosen. Its restore lambda
 * puts these back and turns the mouse off, on a normal return and before an exception is rethrown.
 */
#include "console/alert.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

constexpr size_t kLineWidth = 58;
constexpr char kBoxColour[] = "W+/R";
constexpr char kButtonColour[] = "W+/B";

// n / 2 rounded half up, and rounded down (also for negative n).
int HalfUp(int n) { return static_cast<int>(std::floor(n / 2.0 + 0.5)); }
// For 47, HalfUp gives 24 and HalfDown 23; for -3 they give -1 and -2.
int HalfDown(int n) { return static_cast<int>(std::floor(n / 2.0)); }


}  // namespace

std::vector<std::string> SplitAlertMessage(std::string_view message) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t semi = message.find(';', start);
    // The part is the text up to the next ';', or up to the end when there is none.
    std::string_view part = message.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    while (part.size() > kLineWidth) {
      // With no blank or tab found, the part is cut hard at 58 and nothing is skipped; a blank
      // that is found becomes the cut and is dropped.
      size_t cut = kLineWidth;
      size_t skip = 0;
      for (size_t i = kLineWidth; i-- > 1;) {  // a blank at position 0 would leave an empty line
        if (part[i] == ' ' || part[i] == '\t') {
          cut = i;
          skip = 1;
          break;
        }
      }
      lines.emplace_back(part.substr(0, cut));
      part.remove_prefix(cut + skip);
    }
    // The rest is always a line, even when empty: "one;two;" ends with an empty line, and an empty
    // message gives one empty line.
    lines.emplace_back(part);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

AlertLayout LayOutAlert(std::string_view message, const std::vector<std::string>& options) {
  AlertLayout a;
  a.lines = SplitAlertMessage(message);
  const int max_lines = MaxRow() - 4;
  if (static_cast<int>(a.lines.size()) > max_lines) a.lines.resize(max_lines);
  for (const std::string& o : options)
    if (!o.empty()) a.buttons.push_back(o);
  if (a.buttons.empty()) a.buttons.push_back("Ok");

  const int h = static_cast<int>(a.lines.size());
  int total = 0;
  for (const std::string& b : a.buttons) total += static_cast<int>(b.size()) + 4;
  int longest = 0;
  for (const std::string& l : a.lines) longest = std::max(longest, static_cast<int>(l.size()));
  // For "Cannot Create Printer" (21 characters, one line) and "Ok" (total 6), the inner width is
  // max(21 + 2 + 4, 6 + 2) = 27.
  a.inner_width = std::max(longest + 2 + (h == 1 ? 4 : 0), total + 2);
  // A box wider than the screen could not be seen; its buttons are cut instead.
  a.inner_width = std::min(a.inner_width, MaxCol() - 1);

  // With MaxRow 24 and one line, top is HalfUp(19) = 10 and bottom 10 + 1 + 3 = 14; with MaxCol 79
  // and inner 27, left is HalfUp(50) = 25.
  a.top = HalfUp(MaxRow() - (h + 4));
  a.left = HalfUp(MaxCol() - (a.inner_width + 2));
  a.bottom = a.top + h + 3;
  a.right = a.left + a.inner_width + 1;
  for (int i = 0; i < h; ++i) {
    int len = static_cast<int>(a.lines[i].size());
    a.line_places.push_back({a.top + 1 + i, a.left + 1 + HalfUp(a.inner_width - len)});
  }
  // With inner 27 and total 6, the first button starts at 25 + HalfDown(21) + 2 = 37.
  int col = a.left + HalfDown(a.inner_width - total) + 2;
  for (const std::string& b : a.buttons) {
    a.button_places.push_back({a.top + h + 2, col});
    col += static_cast<int>(b.size()) + 4;
  }
  return a;
}

int Alert(std::string_view message, const std::vector<std::string>& options) {
  AlertLayout a = LayOutAlert(message, options);
  const int row = Row(), col = Col();
  const std::string saved = SaveRect(a.top, a.left, a.bottom, a.right);
  // SetCursorShape returns the shape it replaces, kept for restore; shape 0 stays set while the
  // box is up.
  const int shape = SetCursorShape(0);
  const std::string colours = SetColour(kBoxColour);
  const int n = static_cast<int>(a.buttons.size());

  auto restore = [&] {
    RestoreRect(a.top, a.left, a.bottom, a.right, saved);
    SetColour(colours);
    SetCursorShape(shape);
    SetPos(row, col);
    // Clicks are only wanted while the box is up: give the terminal its own
    // mouse (text selection) back at once.
    if (platform::ConsoleBackend* b = Backend()) b->EnableMouse(false);
  };

  int chosen = -1;
  try {
    DrawBox(a.top, a.left, a.bottom, a.right, kSingleFrame);
    ClearRect(a.top + 1, a.left + 1, a.bottom - 1, a.right - 1);
    for (size_t i = 0; i < a.lines.size(); ++i)
      WriteAt(a.line_places[i].row, a.line_places[i].col, a.lines[i]);

    int selected = 0;
    // A click hits a button only within its " text " span, length + 2 cells from its place.
    auto button_at = [&](int r, int c) {
      for (int i = 0; i < n; ++i) {
        const AlertLayout::Place& p = a.button_places[i];
        int width = static_cast<int>(a.buttons[i].size()) + 2;
        if (r == p.row && c >= p.col && c < p.col + width) return i;
      }
      return -1;
    };
    while (chosen < 0) {
      for (int i = 0; i < n; ++i) {
        SetColour(i == selected ? kButtonColour : kBoxColour);
        WriteAt(a.button_places[i].row, a.button_places[i].col, " " + a.buttons[i] + " ");
      }
      SetColour(kBoxColour);
      InputEvent e = ReadEvent(0.0);
      if (e.code == 0) e = InputEvent::Key(key::kEsc);  // no keyboard at all: give up as after Esc
      if (e.kind == InputEvent::Kind::kClick) {
        int hit = button_at(e.row, e.col);
        if (hit >= 0) chosen = hit + 1;
        continue;
      }
      switch (e.code) {
        case key::kEnter: case key::kSpace: chosen = selected + 1; break;
        case key::kEsc: chosen = 0; break;
        // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: from 0
        // with three buttons it gives 2.
        case key::kLeft: case key::kShiftTab: selected = (selected + n - 1) % n; break;
        case key::kRight: case key::kTab: selected = (selected + 1) % n; break;
        default:
          if (e.code > 32 && e.code <= 255) {
            for (int i = 0; i < n; ++i) {
              // Every button is non-empty, so its first character exists; the first match wins.
              if (platform::AsciiUpper(a.buttons[i][0]) == platform::AsciiUpper(static_cast<char>(e.code))) {
                chosen = i + 1;
                break;
              }
            }
          }
          break;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return chosen;
}

}  // namespace skelbo2::console
