// Nine stations that start at the same moment: real processes, each with its
// own runtime and headless console, logging in against one company table.
// Each must get a slot of its own and none may be turned away while a slot is
// free; a tenth station is told that all stations are taken. A station held
// inside the log-in gate keeps the others out for 20 seconds at most.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "app/login.h"
#include "console/console.h"
#include "platform/console_backend.h"
#include "platform/env_wrapper.h"
#include "core/error.h"
#include "core/settings.h"
#include "platform/lock_offsets.h"
#include "testkit/company.h"
#include "testkit/dbf_writer.h"
#include "tests/company_files.h"
#include "tests/other_process.h"
#include "tests/station_fixture.h"

namespace skelbo2 {
namespace {

constexpr int kStations = 9;

class LoginStationsTest : public testsupport::StationTest {
 protected:
  std::string Slots() { return testsupport::ReadSlots(dir_); }
};

// A console without keys whose pauses take real time, scaled down: the
// stations compete for one record lock and pass the log-in gate one by one,
// and their retries must be spread out in time as on real stations (a
// virtual clock would spend 20 seconds of retries in a few microseconds).
// The last of the nine waits at the gate for the eight before it, each of
// which spends a second's pause there after its refused probe, and up to half
// a second more until the next one's try: some 10 of the gate's 20 seconds,
// as on real stations. The scale keeps the costs that do not scale (opening
// files, starting processes) small beside that on a busy machine.
constexpr double kTimeScale = 0.25;
class RealTimeConsole : public platform::ConsoleBackend {
 public:
  void Attach(const platform::ScreenCells*) override {}
  void Present() override {}
  std::optional<platform::InputEvent> WaitEvent(double timeout) override {
    if (timeout < 0) throw std::logic_error("a station waits for a key without limit");
    if (timeout > 0) std::this_thread::sleep_for(std::chrono::duration<double>(timeout * kTimeScale));
    return std::nullopt;
  }
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() /
           kTimeScale;
  }
  void EnableMouse(bool) override {}
};

// The default Env, with every open of the company table taking a few
// milliseconds longer before and after the file is opened, as on a network
// share. This widens the moments in which stations meet, so that a log-in
// that is not serialized fails this test reliably.
class SlowShareEnv : public platform::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                         const platform::OpenOptions& opts) override {
    const bool slow = name.find("firma") != std::string_view::npos && opts.share != platform::Share::kNone;
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    auto file = EnvWrapper::Open(name, opts);
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return file;
  }
};

// The station's life in a child process: wait for the start, log in, report
// the slot (0 turned away, -1 tables not opened), stay logged in until told to
// go, log out.
[[noreturn]] void Station(int start_fd, int result_fd, int hold_fd) {
  char c;
  if (::read(start_fd, &c, 1) != 1) ::_exit(2);
  int slot = 0;
  {
    SlowShareEnv env(platform::Env::Default());
    core::Runtime runtime(env);
    core::RuntimeScope scope(runtime);
    console::AttachBackend(std::make_unique<RealTimeConsole>());
    try {
      slot = app::InNet();
      if (slot != 0 && !app::InitDbf()) slot = -1;
    } catch (const std::exception&) {
      slot = -2;
    } catch (const core::ProgramExit&) {
      slot = -1;
    }
    core::rt().Get<core::ProgramValues>().stacja = std::max(slot, 0);
    char out = static_cast<char>(slot);
    (void)!::write(result_fd, &out, 1);
    (void)::read(hold_fd, &c, 1);  // until the parent closes its end
    if (slot > 0) app::OutNet();
    tables::Areas().CloseAll();
  }
  ::_exit(0);
}

TEST_F(LoginStationsTest, NineStationsStartedTogetherEachGetTheirOwnSlot) {
  testkit::BuildCompany(dir_, {.st = "1111111111"}, {{"2801234", "Ser", 1}});  // stale marks
  int start[2], result[2], hold[2];
  ASSERT_EQ(::pipe(start), 0);
  ASSERT_EQ(::pipe(result), 0);
  ASSERT_EQ(::pipe(hold), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kStations; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      ::close(result[0]);
      ::close(hold[1]);
      Station(start[0], result[1], hold[0]);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(result[1]);
  ::close(hold[0]);
  // All at once.
  std::string go(kStations, 'g');
  ASSERT_EQ(::write(start[1], go.data(), go.size()), kStations);

  std::vector<int> slots;
  for (int i = 0; i < kStations; ++i) {
    char s;
    ASSERT_EQ(::read(result[0], &s, 1), 1);
    slots.push_back(s);
  }
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Slots(), "1111111110");

  // A tenth station while the nine are in.
  EXPECT_EQ(app::InNet(), 0);
  EXPECT_NE(screen().RowUtf8(17).find("Wszystkie stacje zajete"), std::string::npos);
  EXPECT_EQ(Slots(), "1111111110");
  tables::Areas().CloseAll();

  ::close(hold[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(start[1]);
  ::close(result[0]);
  EXPECT_EQ(Slots(), "0000000000");  // every station logged out
}

// Another station in the middle of its log-in, step by step: it holds the
// gate and the company table exclusively (its probe succeeded and it reset
// the slots), then closes the table, and only after a gap reopens it shared
// and lets the gate go. A station that starts meanwhile must neither be
// turned away nor take slot 1 a second time. The other station takes each
// step while ours pauses between its tries at the gate (its console clock
// is virtual), so ours tries once in the gap after the close.
TEST_F(LoginStationsTest, StationStartingDuringAnotherOnesLogInWaitsForIt) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  int ready[2], step[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(step), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    ::close(step[1]);
    ::close(hold[1]);
    char c;
    platform::Env& env = platform::Env::Default();
    platform::OpenOptions gate_opts{platform::Access::kReadWrite, platform::Share::kNone,
                                    platform::Disposition::kOpenExisting};
    auto gate = env.Open("firma.dbf", gate_opts);
    if (!gate.ok() || !(*gate)->Lock(platform::locks::kLoginSerialByte, 1, platform::LockKind::kExclusive,
                                     platform::LockWait::kFailImmediately).ok())
      ::_exit(2);
    platform::OpenOptions excl{platform::Access::kReadWrite, platform::Share::kExclusive,
                               platform::Disposition::kOpenExisting};
    auto probe = env.Open("firma.dbf", excl);
    if (!probe.ok()) ::_exit(3);
    (void)!::write(ready[1], "r", 1);
    if (::read(step[0], &c, 1) != 1) ::_exit(5);
    probe.value().reset();  // closed: the moment another probe could succeed
    (void)!::write(ready[1], "c", 1);
    if (::read(step[0], &c, 1) != 1) ::_exit(5);
    platform::OpenOptions shared{platform::Access::kReadWrite, platform::Share::kShared,
                                 platform::Disposition::kOpenExisting};
    auto reopened = env.Open("firma.dbf", shared);
    if (!reopened.ok()) ::_exit(4);
    (void)(*gate)->Unlock(platform::locks::kLoginSerialByte, 1);
    (void)!::write(ready[1], "o", 1);
    (void)!::read(hold[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(step[0]);
  ::close(hold[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  int pauses = 0;
  screen().SetWaitHook([&](double) {
    if (++pauses > 2) return;
    char ack = 0;
    (void)!::write(step[1], "s", 1);  // first pause: close the probe; second: reopen and leave the gate
    (void)!::read(ready[0], &ack, 1);
  });
  EXPECT_EQ(app::InNet(), 2);
  EXPECT_EQ(Slots(), "1100000000");
  EXPECT_EQ(screen().RowUtf8(17).find("Mam problemy"), std::string::npos);
  EXPECT_GE(pauses, 2) << "the station waited at the gate through both steps";
  screen().SetWaitHook(nullptr);

  ::close(hold[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ::close(step[1]);
}

// A station stopped at the error alert of a damaged company table, inside the
// log-in gate, until someone answers it. A station started after it waits
// 20 seconds on its console clock, says "Mam problemy z wejsciem" and takes
// no slot; the held station, once answered, is not disturbed.
TEST_F(LoginStationsTest, StationHeldAtAnAlertInsideTheGateTurnsTheNextOneAwayAfterTwentySeconds) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  const std::string good = testkit::ReadFileBytes(Path("firma.dbf"));
  std::string damaged = good;
  damaged[0] = 0x42;  // not a table version: opening it raises an error
  testkit::WriteFileBytes(Path("firma.dbf"), damaged);

  int at_alert[2], answer[2];
  ASSERT_EQ(::pipe(at_alert), 0);
  ASSERT_EQ(::pipe(answer), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(at_alert[0]);
    ::close(answer[1]);
    int code = 0;
    {
      core::Runtime runtime(platform::Env::Default());
      core::RuntimeScope scope(runtime);
      console::AttachBackend(std::make_unique<platform::HeadlessBackend>());
      // The alert: stays up until the parent answers.
      runtime.set_error_handler([&](const core::ErrorRecord&) {
        (void)!::write(at_alert[1], "a", 1);
        char c;
        (void)!::read(answer[0], &c, 1);
        return core::ErrorAnswer::kDefault;
      });
      try {
        code = app::InNet() == 0 ? 0 : 3;
      } catch (...) {
        code = 4;
      }
      tables::Areas().CloseAll();
    }
    ::_exit(code);
  }
  ::close(at_alert[1]);
  ::close(answer[0]);
  char c = 0;
  ASSERT_EQ(::read(at_alert[0], &c, 1), 1);  // the other station is at its alert, inside the gate

  const double start = clock();
  EXPECT_EQ(app::InNet(), 0);
  EXPECT_GE(clock() - start, 20.0);
  EXPECT_LT(clock() - start, 21.0);
  EXPECT_NE(screen().RowUtf8(17).find("Mam problemy z wejsciem"), std::string::npos);
  EXPECT_TRUE(errors_.empty()) << "the waiting station never touched the damaged table";
  EXPECT_EQ(tables::Areas().Current(), nullptr);

  ::close(answer[1]);  // answers this alert and any later one
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the held station ends normally once answered";
  ::close(at_alert[0]);
  EXPECT_EQ(testkit::ReadFileBytes(Path("firma.dbf")), damaged) << "no slot was taken";
}

// The gate is waited for on the console clock and let go within the limit:
// the station gets in half a second after the other one leaves, with its slot.
TEST_F(LoginStationsTest, StationWaitingAtTheGateGetsInWhenTheOtherLeavesWithinTheLimit) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  testsupport::OtherProcess inside("firma.dbf", platform::Share::kNone,
                                   testsupport::HeldLock{platform::locks::kLoginSerialByte, 1});
  ASSERT_TRUE(inside.ready());
  screen().SetWaitHook([&](double) {
    if (clock() >= 12.0) inside.Release();
  });
  EXPECT_EQ(app::InNet(), 1);  // nobody else has the table open: every mark is stale
  EXPECT_GE(clock(), 12.0);
  EXPECT_LT(clock(), 13.0);
  EXPECT_EQ(screen().RowUtf8(17).find("Mam problemy"), std::string::npos);
  EXPECT_EQ(Slots(), "1000000000");
  screen().SetWaitHook(nullptr);
}

}  // namespace
}  // namespace skelbo2
