// A console backend for a run nobody watches (a scheduled task, a service):
// it draws nowhere and never waits for a person.
//
// It needs no terminal: standard input and output may be files, pipes or
// closed. Present() does nothing; the screen model stays in memory, so the
// program's last screen can still be read from it.
//
// Time is the real monotonic clock: a timed wait (the retries of a copy or a
// log-in, a message shown for some seconds) really elapses, since another
// station may need that time to finish what it is doing. A wait without limit,
// which would wait for a person for ever, is answered at once with Esc: the
// answer that cancels a prompt. Should the program keep asking after that
// (kMaxUnansweredWaits waits without limit and no timed wait between them),
// the backend throws SilentConsoleStuck, which ends the run as a failure
// rather than spinning for ever.
//
// SIGTERM and SIGHUP (the service manager stopping the run) become an end
// request at the next wait, as with the terminal: the program ends its own
// way, every table closed and every temporary file removed.
#pragma once

#include <stdexcept>

#include "platform/console_backend.h"

namespace skelbo2::platform {

struct SilentConsoleStuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SilentBackend : public ConsoleBackend {
 public:
  static constexpr int kMaxUnansweredWaits = 1000;

  // Installs the handlers of the end-request signals (process-wide; once).
  SilentBackend();

  void Attach(const ScreenCells* screen) override { screen_ = screen; }
  void Present() override {}
  std::optional<InputEvent> WaitEvent(double timeout_seconds) override;
  double Now() override;
  void EnableMouse(bool) override {}

  // The model as it stands (nullptr before Attach).
  const ScreenCells* screen() const { return screen_; }

 private:
  const ScreenCells* screen_ = nullptr;
  int unanswered_ = 0;
};

}  // namespace skelbo2::platform
