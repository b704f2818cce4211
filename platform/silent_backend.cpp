#include "platform/silent_backend.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace skelbo2::platform {
namespace {

// The signal that asked the program to end, 0 while none did. Only a
// sig_atomic_t store in the handler.
volatile std::sig_atomic_t g_end_signal = 0;

extern "C" void OnEndSignal(int sig) { g_end_signal = sig; }

// A timed wait sleeps in slices this long, so an end request is seen soon.
constexpr double kSliceSeconds = 0.05;

}  // namespace

SilentBackend::SilentBackend() {
  std::signal(SIGTERM, OnEndSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnEndSignal);
#endif
}

double SilentBackend::Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::optional<InputEvent> SilentBackend::WaitEvent(double timeout_seconds) {
  auto end_request = [] {
    const int sig = g_end_signal;
    g_end_signal = 0;  // delivered once
    return InputEvent::EndRequest(sig);
  };
  if (g_end_signal != 0) return end_request();
  if (timeout_seconds < 0) {
    // Nobody will press a key: Esc, the answer that cancels.
    if (++unanswered_ > kMaxUnansweredWaits)
      throw SilentConsoleStuck("the program kept waiting for a key that nobody can press");
    return InputEvent::Key(key::kEsc);
  }
  if (timeout_seconds > 0) unanswered_ = 0;
  const double until = Now() + timeout_seconds;
  for (double left = timeout_seconds; left > 0; left = until - Now()) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kSliceSeconds)));
    if (g_end_signal != 0) return end_request();
  }
  return std::nullopt;
}

}  // namespace skelbo2::platform
