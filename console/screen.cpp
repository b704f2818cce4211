// The screen model: cells, cursor, colours, boxes, saved rectangles, line output.
#include <algorithm>

#include "console/colour.h"
#include "console/console.h"
#include "core/runtime.h"

namespace skelbo2::console {

using platform::ScreenCells;

namespace {

constexpr int kRows = platform::kScreenRows;
constexpr int kCols = platform::kScreenCols;

// Eight frame bytes in the order DrawBox reads them: top-left corner, top side, top-right corner,
// right side, bottom-right corner, bottom side, bottom-left corner, left side.
constexpr uint8_t kSingle[8] = {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3};
constexpr uint8_t kDouble[8] = {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xCD, 0xC8, 0xBA};

bool OnScreen(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Every cell write goes through here: cells off the screen are dropped without error, and any
// write marks the state dirty so that Refresh presents it.
void Put(ConsoleState& s, int row, int col, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  int i = ScreenCells::Index(row, col);
  s.screen.chars[i] = ch;
  s.screen.attrs[i] = attr;
  s.dirty = true;
}

struct Rect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

// Clamps each side to the screen; a rectangle wholly off it comes out empty, e.g. a top of 30
// stays above the clamped bottom.
Rect CutToScreen(int top, int left, int bottom, int right) {
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, kRows - 1),
          std::min(right, kCols - 1)};
}

void Fill(ConsoleState& s, const Rect& r) {
  // Cleared cells get a blank in the standard colour, the first colour slot.
  uint8_t attr = s.colours[0];
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) Put(s, row, col, ' ', attr);
}

// Scrolls the whole screen up by one row (line output below the last row).
void ScrollScreenUp() { ScrollRect(0, 0, kRows - 1, kCols - 1, 1); }

// Moves the line-output cursor to the next row, scrolling at the bottom.
void NextLine(ConsoleState& s) {
  s.screen.cursor_col = 0;
  // On the last row the whole screen moves up and the cursor stays on that row.
  if (s.screen.cursor_row >= kRows - 1) {
    s.screen.cursor_row = kRows - 1;
    ScrollScreenUp();
  } else {
    ++s.screen.cursor_row;
  }
}

}  // namespace

ConsoleState::ConsoleState() : colours(std::begin(kDefaultColours), std::end(kDefaultColours)) {
  screen.chars.fill(' ');
  screen.attrs.fill(kDefaultColours[0]);
  screen.cursor_shape = 1;
  hot_keys[key::kF1] = [] {};  // there is no help procedure: F1 does nothing
}

ConsoleState::~ConsoleState() = default;

ConsoleState& State() { return core::rt().Get<ConsoleState>(); }

void AttachBackend(std::unique_ptr<platform::ConsoleBackend> backend) {
  ConsoleState& s = State();
  s.backend = std::move(backend);
  if (s.backend) {
    // The backend is given the cells to show and presents them at once, so the state starts clean.
    s.backend->Attach(&s.screen);
    s.backend->Present();
    s.dirty = false;
  }
}

platform::ConsoleBackend* Backend() { return State().backend.get(); }

void Refresh() {
  ConsoleState& s = State();
  // Presents only when a write has changed the cells since the last present; without a backend the
  // dirty flag stays set.
  if (s.backend && s.dirty) {
    s.dirty = false;
    s.backend->Present();
  }
}

double Clock() {
  ConsoleState& s = State();
  return s.backend ? s.backend->Now() : 0.0;
}

// --- Screen -----------------------------------------------------------------------

void ClearScreen() { ClearRect(0, 0, kRows - 1, kCols - 1); }

void ClearRect(int top, int left, int bottom, int right) {
  Rect r = CutToScreen(top, left, bottom, right);
  if (!r.empty()) Fill(State(), r);
}

void ScrollRect(int top, int left, int bottom, int right, int rows) {
  ConsoleState& s = State();
  Rect r = CutToScreen(top, left, bottom, right);
  if (r.empty()) return;
  int height = r.bottom - r.top + 1;
  // Scrolling by zero rows, or by the full height or more, clears the rectangle instead, e.g. 3
  // rows in a 3-row rectangle.
  if (rows == 0 || rows >= height || -rows >= height) {
    Fill(s, r);
    return;
  }
  auto copy_row = [&](int from, int to) {
    for (int col = r.left; col <= r.right; ++col) {
      int f = ScreenCells::Index(from, col), t = ScreenCells::Index(to, col);
      s.screen.chars[t] = s.screen.chars[f];
      s.screen.attrs[t] = s.screen.attrs[f];
    }
  };
  if (rows > 0) {
    // Upward scrolls copy from top to bottom, so each source row is read before it is overwritten:
    // for rows 10 to 12 by 1, row 10 takes 11, row 11 takes 12, then row 12 is cleared.
    for (int row = r.top; row + rows <= r.bottom; ++row) copy_row(row + rows, row);
    Fill(s, {r.bottom - rows + 1, r.left, r.bottom, r.right});
  } else {
    int down = -rows;
    // Downward scrolls copy from bottom to top for the same reason, then clear the vacated top
    // rows.
    for (int row = r.bottom; row - down >= r.top; --row) copy_row(row - down, row);
    Fill(s, {r.top, r.left, r.top + down - 1, r.right});
  }
  s.dirty = true;
}

void SetPos(int row, int col) {
  ConsoleState& s = State();
  // The cursor is stored unclamped; WriteText drops off-screen cells and LineOut clamps the cursor
  // first.
  s.screen.cursor_row = row;
  s.screen.cursor_col = col;
  s.dirty = true;
}

int Row() { return State().screen.cursor_row; }
int Col() { return State().screen.cursor_col; }

void WriteText(std::string_view text) {
  ConsoleState& s = State();
  int row = s.screen.cursor_row;
  int col = s.screen.cursor_col;
  uint8_t attr = s.colours[0];
  for (unsigned char b : text) {
    // Output stops at the right edge without wrapping and leaves the cursor at kCols at most, just
    // after the last column.
    if (col >= kCols) break;
    Put(s, row, col, b, attr);  // cells left of column 0 or off the rows are dropped
    ++col;
  }
  s.screen.cursor_col = col;
  s.dirty = true;
}

void WriteAt(int row, int col, std::string_view text) {
  SetPos(row, col);
  WriteText(text);
}

void LineOut(std::string_view text) {
  ConsoleState& s = State();
  // With console output off, nothing is written and the cursor does not move.
  if (!s.console_output) return;
  ScreenCells& sc = s.screen;
  // A cursor placed off the screen is brought onto it first.
  sc.cursor_row = std::clamp(sc.cursor_row, 0, kRows - 1);
  // Only the lower column bound is clamped; a column at or past the right edge is handled per byte
  // below.
  sc.cursor_col = std::max(sc.cursor_col, 0);
  for (unsigned char b : text) {
    switch (b) {
      case 7:
        break;
      // Backspace moves without erasing; at column 0 it goes to the end of the row above, and
      // never above row 0.
      case 8:
        if (sc.cursor_col >= kCols) {
          // Left standing after the last column: one to the left is the last column.
          sc.cursor_col = kCols - 1;
        } else if (sc.cursor_col > 0) {
          --sc.cursor_col;
        } else if (sc.cursor_row > 0) {
          --sc.cursor_row;
          sc.cursor_col = kCols - 1;
        }
        break;
      case 10:
        NextLine(s);
        break;
      case 13:
        sc.cursor_col = 0;
        break;
      default:
        if (sc.cursor_col >= kCols) NextLine(s);  // left standing after the last column
        Put(s, sc.cursor_row, sc.cursor_col, b, s.colours[0]);
        // After writing the last column the cursor moves on at once, so line output never leaves
        // it past the edge as WriteText does.
        if (++sc.cursor_col >= kCols) NextLine(s);
        break;
    }
  }
  s.dirty = true;
}

void NewLineOut(std::string_view text) {
  // The line break goes first, so the text starts at column 0 of the next row.
  LineOut("\r\n");
  LineOut(text);
}

bool SetConsoleOutput(bool on) {
  ConsoleState& s = State();
  bool previous = s.console_output;
  s.console_output = on;
  return previous;
}

bool ConsoleOutput() { return State().console_output; }

// --- Colours ----------------------------------------------------------------------

std::string SetColour(std::string_view spec) {
  ConsoleState& s = State();
  // The previous colours are returned in canonical form, ready to be passed back to restore them.
  std::string previous = CanonicalColourSpec(s.colours);
  ApplyColourSpec(spec, s.colours);
  return previous;
}

std::string GetColour() { return CanonicalColourSpec(State().colours); }

uint8_t StandardColour() { return State().colours[0]; }

uint8_t ColourSlot(int slot) {
  ConsoleState& s = State();
  // Slots are numbered from 1; a slot outside the table gives 0.
  if (slot < 1 || slot > static_cast<int>(s.colours.size())) return 0;
  return s.colours[slot - 1];
}

// --- Boxes and saved rectangles ---------------------------------------------------

void DrawBox(int top, int left, int bottom, int right, int frame) {
  // An inverted box draws nothing; corners and sides that fall off the screen are dropped by Put.
  if (top > bottom || left > right) return;
  ConsoleState& s = State();
  const uint8_t* f = frame == kDoubleFrame ? kDouble : kSingle;
  uint8_t attr = s.colours[0];
  // A one-row box is a line of the top-side byte, and a one-column box is a line of the right-side
  // byte.
  if (top == bottom) {
    for (int col = left; col <= right; ++col) Put(s, top, col, f[1], attr);
    return;
  }
  if (left == right) {
    for (int row = top; row <= bottom; ++row) Put(s, row, left, f[3], attr);
    return;
  }
  Put(s, top, left, f[0], attr);
  Put(s, top, right, f[2], attr);
  Put(s, bottom, right, f[4], attr);
  Put(s, bottom, left, f[6], attr);
  for (int col = left + 1; col < right; ++col) {
    Put(s, top, col, f[1], attr);
    Put(s, bottom, col, f[5], attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(s, row, right, f[3], attr);
    Put(s, row, left, f[7], attr);
  }
}

std::string SaveRect(int top, int left, int bottom, int right) {
  ConsoleState& s = State();
  std::string out;
  if (top > bottom || left > right) return out;
  // Two bytes per cell, character then attribute, row by row; this is the layout RestoreRect reads
  // back.
  out.reserve(static_cast<size_t>(bottom - top + 1) * (right - left + 1) * 2);
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (OnScreen(row, col)) {
        int i = ScreenCells::Index(row, col);
        out += static_cast<char>(s.screen.chars[i]);
        out += static_cast<char>(s.screen.attrs[i]);
      } else {
        // Off-screen cells are saved as blanks in the standard colour, so the buffer always holds
        // two bytes per requested cell.
        out += ' ';
        out += static_cast<char>(s.colours[0]);
      }
    }
  }
  return out;
}

void RestoreRect(int top, int left, int bottom, int right, std::string_view saved) {
  ConsoleState& s = State();
  size_t i = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      // A buffer shorter than the rectangle stops the restore at its end; a saved rectangle can be
      // restored elsewhere at the same size.
      if (i + 2 > saved.size()) return;
      Put(s, row, col, static_cast<uint8_t>(saved[i]), static_cast<uint8_t>(saved[i + 1]));
      i += 2;
    }
  }
}

int SetCursorShape(int shape) {
  ConsoleState& s = State();
  int previous = s.screen.cursor_shape;
  // Only shapes 0 to 4 are taken; any other value changes nothing but still returns the current
  // shape.
  if (shape >= 0 && shape <= 4 && shape != previous) {
    s.screen.cursor_shape = shape;
    s.dirty = true;
  }
  return previous;
}

int CursorShape() { return State().screen.cursor_shape; }

int MaxRow() { return kRows - 1; }
int MaxCol() { return kCols - 1; }

uint8_t CharAt(int row, int col) {
  // Off-screen reads give a blank character, and AttrAt gives attribute 0.
  return OnScreen(row, col) ? State().screen.chars[ScreenCells::Index(row, col)] : ' ';
}

uint8_t AttrAt(int row, int col) {
  return OnScreen(row, col) ? State().screen.attrs[ScreenCells::Index(row, col)] : 0;
}

}  // namespace skelbo2::console
