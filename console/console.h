// The console: the 25 x 80 screen, colours, the cursor and the keyboard.
//
// Every screen of the program is drawn through these functions. They change
// the in-memory model (ConsoleState, held by the runtime root); the attached
// backend (platform/console_backend.h) shows it. The model is shown whenever
// the program looks at the keyboard (ReadKey, NextKey, Pause, ...) and on
// Refresh(), so a long run of drawing costs one update of the terminal.
//
// Coordinates are (row, column), rows 0..24 and columns 0..79; rectangles are
// top, left, bottom, right, inclusive. Drawing uses the standard colour (slot 1
// of the colour list) and leaves the cursor where it was unless said otherwise.
// Nothing here reports an error: coordinates beyond the screen are cut to it.
//
// Tests: attach a platform::HeadlessBackend (see console/headless_session.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/typeahead.h"
#include "platform/console_backend.h"

namespace skelbo2::console {

namespace key = platform::key;
using platform::InputEvent;

inline constexpr int kLastRow = platform::kScreenRows - 1;  // 24
inline constexpr int kLastCol = platform::kScreenCols - 1;  // 79

// An action bound to a key; runs in place of the key in field entry, menus
// and the memo editor.
using HotKeyAction = std::function<void()>;

// The console's process-wide state; one per runtime root (rt().Get<ConsoleState>()).
struct ConsoleState {
  ConsoleState();
  ~ConsoleState();
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;

  platform::ScreenCells screen;
  std::vector<uint8_t> colours;  // colours[0] is slot 1 (standard)
  Typeahead typeahead;
  int last_key = 0;
  std::map<int, HotKeyAction> hot_keys;
  bool console_output = true;
  bool dirty = true;  // the model changed since the backend last showed it
  std::unique_ptr<platform::ConsoleBackend> backend;
};

// The current runtime's console state.
ConsoleState& State();

// --- Backend -------------------------------------------------------------------
// Installs the backend that shows the screen and delivers keys and time (the
// previous one is destroyed); the screen is shown at once.
void AttachBackend(std::unique_ptr<platform::ConsoleBackend> backend);
// The attached backend, or nullptr (then no key ever arrives and waits end at once).
platform::ConsoleBackend* Backend();
// Shows the model now if it changed.
void Refresh();
// Seconds on the backend's clock (virtual in tests); 0 without a backend.
double Clock();

// --- Screen --------------------------------------------------------------------
// Every cell becomes a space in the standard colour; the cursor stays.
void ClearScreen();
// Every cell of the rectangle becomes a space in the standard colour.
void ClearRect(int top = 0, int left = 0, int bottom = kLastRow, int right = kLastCol);
// Moves the rectangle's contents up by rows (down when negative); freed rows
// become spaces in the standard colour. rows 0 clears the rectangle.
void ScrollRect(int top, int left, int bottom, int right, int rows);

void SetPos(int row, int col);
int Row();
int Col();

// Writes each byte into one cell, unchanged (control bytes included), from the
// cursor to the right, cut at the right edge; the cursor then stands after the
// last character written (at most column 80). Empty text only keeps the cursor.
void WriteText(std::string_view text);
// SetPos then WriteText.
void WriteAt(int row, int col, std::string_view text);

// Line output: the text as a stream at the cursor. Bell (7) shows nothing;
// backspace (8) moves left, from column 0 to the last column of the row above
// (not above row 0); LF (10) to column 0 of the next row; CR (13) to column 0;
// any other byte is written and the cursor moves right, after the last column
// to the next row. Below the last row the whole screen scrolls up. Does nothing
// while the console output switch is off.
void LineOut(std::string_view text);
// Line output with a new line: CR LF, then the text.
void NewLineOut(std::string_view text = {});
// The console output switch (on at start); returns the previous setting.
bool SetConsoleOutput(bool on);
bool ConsoleOutput();

// --- Colours -------------------------------------------------------------------
// Applies a colour specification (see console/colour.h); returns the previous
// list in canonical form, which SetColour() takes back exactly.
std::string SetColour(std::string_view spec);
// The current list in canonical form.
std::string GetColour();
// The standard colour (slot 1): the attribute all drawing uses.
uint8_t StandardColour();
// The attribute byte of a colour slot (1-based); 0 beyond the list.
uint8_t ColourSlot(int slot);

// --- Boxes and saved rectangles ------------------------------------------------
inline constexpr int kSingleFrame = 1;
inline constexpr int kDoubleFrame = 2;
// Draws a frame on the border (frame 2 double, anything else single); the
// interior is not touched. top == bottom draws a horizontal line, left ==
// right a vertical one.
void DrawBox(int top, int left, int bottom, int right, int frame = kSingleFrame);

// The cells of the rectangle, row by row, each as character byte then
// attribute byte (rows * cols * 2 bytes, no coordinates); cells beyond the
// screen are saved as blanks in the standard colour.
std::string SaveRect(int top = 0, int left = 0, int bottom = kLastRow, int right = kLastCol);
// Puts saved cells back into a rectangle of the same size (anywhere),
// consuming the buffer row by row; a short buffer stops early.
void RestoreRect(int top, int left, int bottom, int right, std::string_view saved);

// Sets the cursor shape (0 hidden, 1 normal, 2 half, 3 full, 4 two-thirds
// block) and returns the previous one; other values change nothing.
int SetCursorShape(int shape);
int CursorShape();

// Last row and column of the screen: 24 and 79.
int MaxRow();
int MaxCol();

// The cell under (row, col); a blank in attribute 0 beyond the screen.
uint8_t CharAt(int row, int col);
uint8_t AttrAt(int row, int col);

// --- Keyboard ------------------------------------------------------------------
// The next key code without waiting; 0 if none is pending.
int ReadKey();
// wait 0: waits without limit; wait > 0: at most that many seconds
// (fractions allowed), 0 on time-out. Mouse clicks are passed over.
int ReadKey(double wait);
// Waits up to seconds for a key on the console clock; a key ends the pause
// early and is consumed. The pause of every retry loop. Returns the key or 0.
int Pause(double seconds);
// As ReadKey(wait), but also returns left mouse clicks (code key::kMouseClick
// with the cell), for the alert box. Mouse reporting is switched on by this
// call and off again by the next ReadKey or Pause.
// A time-out returns code 0.
InputEvent ReadEvent(std::optional<double> wait);
// The last key taken by any part of the program; a read that returns 0
// leaves it unchanged.
int LastKey();
// Records a key taken by other means (field entry, menus, the memo editor).
void SetLastKey(int code);
// The next pending key without taking it; 0 if none.
int NextKey();
// Empties the typeahead buffer, then queues the text's bytes as keys (';' as
// Enter). Empty text only empties the buffer.
void StuffKeys(std::string_view text = {});

// Binds action to a key code, or removes the binding when action is empty;
// returns the previous action (empty if none).
HotKeyAction SetHotKey(int code, HotKeyAction action = nullptr);
// The action bound to a key code; empty if none.
HotKeyAction HotKey(int code);

}  // namespace skelbo2::console
