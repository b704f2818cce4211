// A console backend without a terminal, for tests.
//
// Keys are scripted: PushKey() makes a key available at once, PushKeyAt()
// makes it arrive at a moment of the virtual clock. The clock starts at 0 and
// moves only when a wait needs it to: a wait that ends by time-out advances it
// by the whole time-out, a wait that ends with a key scripted for later
// advances it to the key's moment. So a 20-second pause costs nothing in test
// time and tests can still say when it ended (Now()).
//
// A wait without limit when nothing more is scripted first calls the idle hook
// (a test may look at the screen there and script the next keys); if still
// nothing is scripted it throws HeadlessStarved instead of hanging the test.
//
// The screen is the live model handed over by Attach(): Row() and Attrs() read
// it as 80 CP852 bytes and 80 attribute bytes, RowUtf8() as readable text.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console_backend.h"

namespace skelbo2::platform {

struct HeadlessStarved : std::logic_error {
  using std::logic_error::logic_error;
};

class HeadlessBackend : public ConsoleBackend {
 public:
  // --- ConsoleBackend --------------------------------------------------------
  void Attach(const ScreenCells* screen) override { screen_ = screen; }
  void Present() override { ++presents_; }
  std::optional<InputEvent> WaitEvent(double timeout_seconds) override;
  double Now() override { return now_; }
  void EnableMouse(bool on) override { mouse_ = on; }

  // --- Script ----------------------------------------------------------------
  void PushKey(int code) { PushKeyAt(now_, code); }
  // Several keys, available at once, in order.
  void PushKeys(std::initializer_list<int> codes);
  // Each byte of a CP852 text as its key code (bytes 128..255 as 128..255).
  void PushText(std::string_view bytes);
  // A key arriving at virtual time t (seconds); events keep their order.
  void PushKeyAt(double t, int code);
  void PushClick(int row, int col) { PushClickAt(now_, row, col); }
  void PushClickAt(double t, int row, int col);
  // Scripted events not yet delivered.
  size_t pending() const { return script_.size(); }
  void SetIdleHook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
  // Called at the start of every wait that may take time (time-out not 0),
  // with the time-out: lets a test look at the screen in the middle of a pause.
  void SetWaitHook(std::function<void(double timeout)> hook) { wait_hook_ = std::move(hook); }
  // Moves the virtual clock forward.
  void Advance(double seconds) { now_ += seconds; }

  // --- Screen ----------------------------------------------------------------
  std::string Row(int row) const;      // 80 CP852 bytes
  std::string Attrs(int row) const;    // 80 attribute bytes
  std::string RowUtf8(int row) const;  // the row shown as UTF-8, trailing blanks cut
  // All 25 rows as UTF-8, trailing blanks cut, joined by '\n'.
  std::string ScreenUtf8() const;
  uint8_t CharAt(int row, int col) const;
  uint8_t AttrAt(int row, int col) const;
  int cursor_row() const { return screen_ ? screen_->cursor_row : 0; }
  int cursor_col() const { return screen_ ? screen_->cursor_col : 0; }
  int cursor_shape() const { return screen_ ? screen_->cursor_shape : 0; }
  int presents() const { return presents_; }
  bool mouse_enabled() const { return mouse_; }

 private:
  struct Scripted {
    double at;
    InputEvent event;
  };
  void Insert(double t, InputEvent event);

  const ScreenCells* screen_ = nullptr;
  std::deque<Scripted> script_;  // ordered by time
  std::function<void()> idle_hook_;
  std::function<void(double)> wait_hook_;
  double now_ = 0;
  int presents_ = 0;
  bool mouse_ = false;
};

}  // namespace skelbo2::platform
