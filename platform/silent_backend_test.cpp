// The silent backend: nothing waits for a person, and a run that keeps
// asking anyway ends instead of spinning; the end-request signal reaches the
// program at its next wait.
#include "platform/silent_backend.h"

#include <gtest/gtest.h>

#include <csignal>

namespace skelbo2::platform {
namespace {

TEST(SilentBackend, WaitWithoutLimitIsAnsweredWithEscThenBounded) {
  SilentBackend backend;
  for (int i = 0; i < SilentBackend::kMaxUnansweredWaits; ++i)
    ASSERT_EQ(backend.WaitEvent(kWaitForever), InputEvent::Key(key::kEsc)) << i;
  EXPECT_THROW(backend.WaitEvent(kWaitForever), SilentConsoleStuck);
}

TEST(SilentBackend, LookingOnlyFindsNothing) {
  SilentBackend backend;
  EXPECT_EQ(backend.WaitEvent(0), std::nullopt);
}

TEST(SilentBackend, TerminateSignalIsAnEndRequestDeliveredOnce) {
  SilentBackend backend;
  std::raise(SIGTERM);
  EXPECT_EQ(backend.WaitEvent(kWaitForever), InputEvent::EndRequest(SIGTERM));
  EXPECT_EQ(backend.WaitEvent(0), std::nullopt);
}

}  // namespace
}  // namespace skelbo2::platform
