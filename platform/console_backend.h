// The interface between the console model (console/) and a real or pretend screen.
//
// The console layer keeps the whole screen in memory: 25 x 80 cells of a code
// page 852 byte and a PC attribute byte, the cursor and its shape (ScreenCells).
// Drawing changes only that model. A backend shows the model and delivers
// input and time:
//
//   - Attach() hands the backend the model once; it keeps a read-only pointer.
//   - Present() shows the model as it stands now. A terminal backend sends only
//     the cells that changed since the last Present().
//   - WaitEvent() returns the next input event (an already decoded key code or a
//     mouse click), waiting at most a given time on the backend's clock.
//   - Now() is that clock. Every wait of the program goes through WaitEvent(),
//     so a backend with a virtual clock (the headless backend of the tests)
//     makes waits of 1, 10 or 20 seconds cost nothing.
//
// Key codes are the system's integer codes (see namespace key below); the
// backend does all decoding of terminal sequences.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace skelbo2::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// The screen model as the backend sees it.
struct ScreenCells {
  std::array<uint8_t, kScreenRows * kScreenCols> chars{};  // CP852 bytes
  std::array<uint8_t, kScreenRows * kScreenCols> attrs{};  // PC attribute bytes
  int cursor_row = 0;
  int cursor_col = 0;    // may stand at kScreenCols after text written up to the last column
  int cursor_shape = 1;  // 0 hidden, 1 normal, 2 half block, 3 full block, 4 two-thirds block

  static constexpr int Index(int row, int col) { return row * kScreenCols + col; }
};

// One input event: a key code, or a left mouse-button click at a cell.
struct InputEvent {
  enum class Kind { kKey, kClick };
  Kind kind = Kind::kKey;
  int code = 0;  // key code; key::kMouseClick for clicks
  int row = 0;   // the clicked cell (clicks only)
  int col = 0;

  static InputEvent Key(int code) { return {Kind::kKey, code, 0, 0}; }
  static InputEvent Click(int row, int col);
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Pass as the time-out of WaitEvent to wait without limit.
inline constexpr double kWaitForever = -1.0;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Gives the backend the model it shows; the model outlives the backend's use of it.
  virtual void Attach(const ScreenCells* screen) = 0;
  // Shows the attached model (cells, cursor position and shape) as it is now.
  virtual void Present() = 0;
  // The next input event. timeout_seconds: 0 only looks (never waits), a
  // positive value waits at most that long, kWaitForever (any negative value)
  // waits without limit. nullopt when nothing arrived in time.
  virtual std::optional<InputEvent> WaitEvent(double timeout_seconds) = 0;
  // Seconds on the backend's clock (monotonic; only differences mean anything).
  virtual double Now() = 0;
  // Mouse clicks are reported only while enabled (off at start): a terminal
  // then leaves text selection to the user.
  virtual void EnableMouse(bool on) = 0;
};

// The system's key codes: what every key press becomes, whatever the terminal.
// Several keys share a code with a Ctrl-letter (Ctrl-A = Home = 1, ...): the
// system treats them alike.
namespace key {
inline constexpr int kNone = 0;
inline constexpr int kHome = 1, kCtrlRight = 2, kPgDn = 3, kRight = 4, kUp = 5, kEnd = 6;
inline constexpr int kDel = 7, kBackspace = 8, kTab = 9, kCtrlEnter = 10, kEnter = 13;
inline constexpr int kPgUp = 18, kLeft = 19, kIns = 22, kCtrlEnd = 23, kDown = 24;
inline constexpr int kCtrlLeft = 26, kEsc = 27, kF1 = 28, kCtrlHome = 29;
inline constexpr int kCtrlPgDn = 30, kCtrlPgUp = 31, kSpace = 32;
inline constexpr int kCtrlBackspace = 127;
inline constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5, kF7 = -6, kF8 = -7;
inline constexpr int kF9 = -8, kF10 = -9, kF11 = -40, kF12 = -41;
inline constexpr int kShiftTab = 271, kCtrlShiftTab = 423;
inline constexpr int kAltK = 293, kAltP = 281, kAltE = 274, kAltW = 273, kAltT = 276, kAltB = 304;
inline constexpr int kAltF5 = -34, kCtrlF5 = -24;
// A left mouse-button click (InputEvent::Kind::kClick carries this code).
inline constexpr int kMouseClick = 1002;

// Function key n (1..12) in the plain, Shift, Ctrl and Alt columns.
constexpr int F(int n) { return n == 1 ? kF1 : n <= 10 ? -(n - 1) : -40 + (n - 11); }
constexpr int ShiftF(int n) { return n <= 10 ? -(n + 9) : -42 + (n - 11); }
constexpr int CtrlF(int n) { return n <= 10 ? -(n + 19) : -44 + (n - 11); }
constexpr int AltF(int n) { return n <= 10 ? -(n + 29) : -46 + (n - 11); }
// Alt with a letter ('a'..'z' or 'A'..'Z'), a digit, ',' or '.'; 0 for other characters.
constexpr int AltChar(int c) {
  constexpr int kLetters[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return 376 + (c - '1');
  if (c == '0') return 385;
  if (c == ',') return 307;
  if (c == '.') return 308;
  return 0;
}
}  // namespace key

inline InputEvent InputEvent::Click(int row, int col) {
  return {Kind::kClick, key::kMouseClick, row, col};
}

}  // namespace skelbo2::platform
