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
// Key codes are the system's integer codes (platform/key_codes.h); the
// backend does all decoding of terminal sequences.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/key_codes.h"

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

// One input event: a key code, a left mouse-button click at a cell, or the
// system asking the program to end (a terminate signal, the terminal hung up,
// the console window closed; code: the backend's reason, for
// EndAfterEndRequest). An end request is delivered once.
struct InputEvent {
  enum class Kind { kKey, kClick, kEndRequest };
  Kind kind = Kind::kKey;
  int code = 0;  // key code; key::kMouseClick for clicks
  int row = 0;   // the clicked cell (clicks only)
  int col = 0;

  static InputEvent Key(int code) { return {Kind::kKey, code, 0, 0}; }
  static InputEvent EndRequest(int reason) { return {Kind::kEndRequest, reason, 0, 0}; }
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


inline InputEvent InputEvent::Click(int row, int col) {
  return {Kind::kClick, key::kMouseClick, row, col};
}

}  // namespace skelbo2::platform
