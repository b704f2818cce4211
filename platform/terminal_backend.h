// The console backend for the real console: on Linux a terminal, on ncursesw
// (terminal_backend.cpp, described below); on Windows the Win32 console
// (console_win32.cpp, described there). The build chooses the file.
//
// Draws the 25 x 80 model, sending only the cells that changed since the last
// Present(). PC colours 0..15 become the terminal's colours (the PC numbers
// red 4 and blue 1, the terminal red 1 and blue 4): 16 colours where the
// terminal has them, else 8 with bold for the bright foregrounds (bright
// backgrounds then show as their dark forms), else reverse video for light
// backgrounds. Cells show their CP852 byte's glyph (cp852.h).
//
// Input is read from the terminal as bytes and decoded by KeyDecoder (terminal
// sequences of every common family plus the terminfo strings of $TERM); a lone
// ESC waits kEscapeDelaySeconds for more bytes. Mouse clicks are reported while
// EnableMouse(true) (SGR and X10 reporting).
//
// The terminal is put back (screen, modes, cursor, mouse reporting off) when
// the backend is destroyed, at exit(), and on SIGINT, SIGQUIT and the crash
// signals, which then take their usual course; a signal that was ignored when
// the program started stays ignored. SIGTERM and SIGHUP (also raised when the
// terminal's input ends) are asked of the program instead: WaitEvent returns
// an end request (its code the signal), so that the program ends through its
// own way out, everything closed, and then EndAfterEndRequest ends the process
// by the signal (process_end.h). A second one before the program got there ends it at once.
//
// A terminal smaller than 80 x 25: the part of the screen that fits is shown
// above the terminal's bottom row, which says that the terminal is too small
// for as long as it is. Resizing is followed (SIGWINCH).
//
// Refused terminals (Open gives the reason): standard input or output not a
// terminal, TERM not set, a terminal type that terminfo does not know, and one
// that cannot address the cursor ("dumb").
#pragma once

#include <memory>
#include <string>

#include "platform/console_backend.h"

namespace skelbo2::platform {

class TerminalBackend : public ConsoleBackend {
 public:
  // Takes over the terminal on standard input and output. nullptr with a
  // reason in *error when they are not a usable terminal.
  static std::unique_ptr<TerminalBackend> Open(std::string* error);
  ~TerminalBackend() override;

  void Attach(const ScreenCells* screen) override;
  void Present() override;
  std::optional<InputEvent> WaitEvent(double timeout_seconds) override;
  double Now() override;
  void EnableMouse(bool on) override;

  struct Impl;

 private:
  explicit TerminalBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace skelbo2::platform
