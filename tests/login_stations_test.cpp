// Nine stations that start at the same moment: real processes (this test
// program started again, testkit/child_process.h), each with its own runtime
// and headless console, logging in against one company table.
// Each must get a slot of its own and none may be turned away while a slot is
// free; a tenth station is told that all stations are taken. A station held
// inside the log-in gate keeps the others out for 20 seconds at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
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
#include "platform/headless_backend.h"
#include "tables/work_areas.h"
#include "core/error.h"
#include "core/settings.h"
#include "platform/lock_offsets.h"
#include "testkit/company.h"
#include "testkit/child_process.h"
#include "testkit/dbf_writer.h"
#include "testkit/other_station.h"
#include "tests/company_files.h"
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

constexpr const char* kStationFlag = "--login-station";
constexpr const char* kGateHolderFlag = "--login-gate-holder";
constexpr const char* kAlertHolderFlag = "--login-alert-holder";

// Waits until the parent closes our input.
void WaitForRelease() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

// The station's life in a child process: wait for "go", log in, report the
// slot (0 turned away, -1 tables not opened), stay logged in until told to go,
// log out.
int Station() {
  std::string line;
  if (!std::getline(std::cin, line)) return 2;
  int slot = 0;
  {
    SlowShareEnv env(platform::Env::Default());
    core::Runtime runtime(env);
    core::RuntimeScope scope(runtime);
    console::AttachBackend(std::make_unique<RealTimeConsole>());
    try {
      slot = app::ClaimStation();
      if (slot != 0 && !app::OpenTables()) slot = -1;
    } catch (const std::exception&) {
      slot = -2;
    } catch (const core::ProgramExit&) {
      slot = -1;
    }
    core::rt().Get<core::ProgramValues>().station = std::max(slot, 0);
    std::cout << "slot " << slot << std::endl;
    WaitForRelease();
    if (slot > 0) app::FreeStation();
    tables::Areas().CloseAll();
  }
  return 0;
}

// Another station in the middle of its log-in, step by step: holds the gate
// and the company table for sole use and says "ready"; at the first line it
// is sent it closes the table and says "closed"; at the second it reopens the
// table shared, lets the gate go and says "open"; then it stays until its
// input ends.
int GateHolder() {
  platform::Env& env = platform::Env::Default();
  platform::OpenOptions gate_opts{platform::Access::kReadWrite, platform::Share::kLockOnly,
                                  platform::Disposition::kOpenExisting};
  auto gate = env.Open("firma.dbf", gate_opts);
  if (!gate.ok() || !(*gate)->Lock(platform::locks::kLoginSerialByte, 1, platform::LockKind::kExclusive,
                                   platform::LockWait::kFailImmediately).ok())
    return 2;
  platform::OpenOptions excl{platform::Access::kReadWrite, platform::Share::kExclusive,
                             platform::Disposition::kOpenExisting};
  auto probe = env.Open("firma.dbf", excl);
  if (!probe.ok()) return 3;
  std::cout << "ready" << std::endl;
  std::string line;
  if (!std::getline(std::cin, line)) return 5;
  probe.value().reset();  // closed: the moment another probe could succeed
  std::cout << "closed" << std::endl;
  if (!std::getline(std::cin, line)) return 5;
  platform::OpenOptions shared{platform::Access::kReadWrite, platform::Share::kShared,
                               platform::Disposition::kOpenExisting};
  auto reopened = env.Open("firma.dbf", shared);
  if (!reopened.ok()) return 4;
  (void)(*gate)->Unlock(platform::locks::kLoginSerialByte, 1);
  std::cout << "open" << std::endl;
  WaitForRelease();
  return 0;
}

// A station stopped at the error alert of a damaged company table, inside the
// log-in gate: says "alert" when the alert is up and answers it ("Default")
// when its input ends. Exit code 0 when it then ends its log-in normally.
int AlertHolder() {
  int code = 0;
  {
    core::Runtime runtime(platform::Env::Default());
    core::RuntimeScope scope(runtime);
    console::AttachBackend(std::make_unique<platform::HeadlessBackend>());
    runtime.set_error_handler([](const core::ErrorRecord&) {
      std::cout << "alert" << std::endl;
      WaitForRelease();
      return core::ErrorAnswer::kDefault;
    });
    try {
      code = app::ClaimStation() == 0 ? 0 : 3;
    } catch (...) {
      code = 4;
    }
    tables::Areas().CloseAll();
  }
  return code;
}

TEST_F(LoginStationsTest, NineStationsStartedTogetherEachGetTheirOwnSlot) {
  testkit::BuildCompany(dir_, {.st = "1111111111"}, {{"2801234", "Ser", 1}});  // stale marks
  std::vector<std::unique_ptr<testkit::ChildProcess>> stations;
  for (int i = 0; i < kStations; ++i) {
    stations.push_back(std::make_unique<testkit::ChildProcess>(std::vector<std::string>{kStationFlag}));
    ASSERT_TRUE(stations.back()->started());
  }
  // All at once: every station is up and waiting before any is let go.
  for (auto& s : stations) ASSERT_TRUE(s->Write("go\n"));

  std::vector<int> slots;
  for (auto& s : stations) {
    std::optional<std::string> line = s->ReadLine();
    ASSERT_TRUE(line && line->starts_with("slot ")) << line.value_or("(nothing)");
    slots.push_back(std::stoi(line->substr(5)));
  }
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Slots(), "1111111110");

  // A tenth station while the nine are in.
  EXPECT_EQ(app::ClaimStation(), 0);
  EXPECT_NE(screen().RowUtf8(17).find("Wszystkie stacje zajete"), std::string::npos);
  EXPECT_EQ(Slots(), "1111111110");
  tables::Areas().CloseAll();

  for (auto& s : stations) EXPECT_EQ(s->Wait(), 0);
  EXPECT_EQ(Slots(), "0000000000");  // every station logged out
}

// A station that starts while another is in the middle of its log-in must
// neither be turned away nor take slot 1 a second time. The other station
// takes each step while ours pauses between its tries at the gate (its
// console clock is virtual), so ours tries once in the gap after the close.
TEST_F(LoginStationsTest, StationStartingDuringAnotherOnesLogInWaitsForIt) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  testkit::ChildProcess other({kGateHolderFlag});
  ASSERT_EQ(other.ReadLine().value_or(""), "ready");

  int pauses = 0;
  screen().SetWaitHook([&](double) {
    if (++pauses > 2) return;
    other.Write("step\n");  // first pause: close the probe; second: reopen and leave the gate
    (void)other.ReadLine();
  });
  EXPECT_EQ(app::ClaimStation(), 2);
  EXPECT_EQ(Slots(), "1100000000");
  EXPECT_EQ(screen().RowUtf8(17).find("Mam problemy"), std::string::npos);
  EXPECT_GE(pauses, 2) << "the station waited at the gate through both steps";
  screen().SetWaitHook(nullptr);

  other.CloseInput();
  EXPECT_EQ(other.Wait(), 0);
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

  testkit::ChildProcess held({kAlertHolderFlag});
  ASSERT_EQ(held.ReadLine().value_or(""), "alert");  // the other station is at its alert, inside the gate

  const double start = clock();
  EXPECT_EQ(app::ClaimStation(), 0);
  EXPECT_GE(clock() - start, 20.0);
  EXPECT_LT(clock() - start, 21.0);
  EXPECT_NE(screen().RowUtf8(17).find("Mam problemy z wejsciem"), std::string::npos);
  EXPECT_TRUE(errors_.empty()) << "the waiting station never touched the damaged table";
  EXPECT_EQ(tables::Areas().Current(), nullptr);

  held.CloseInput();  // answers its alert
  EXPECT_EQ(held.Wait(), 0) << "the held station ends normally once answered";
  EXPECT_EQ(testkit::ReadFileBytes(Path("firma.dbf")), damaged) << "no slot was taken";
}

// The gate is waited for on the console clock and let go within the limit:
// the station gets in half a second after the other one leaves, with its slot.
TEST_F(LoginStationsTest, StationWaitingAtTheGateGetsInWhenTheOtherLeavesWithinTheLimit) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  testkit::OtherStation inside({"open", "firma.dbf", "lockonly", "lock",
                                std::to_string(platform::locks::kLoginSerialByte), "1", "x", "hold"});
  ASSERT_TRUE(inside.Holding());
  bool released = false;
  screen().SetWaitHook([&](double) {
    if (clock() >= 12.0 && !released) {
      released = true;
      (void)inside.Release();
    }
  });
  EXPECT_EQ(app::ClaimStation(), 1);  // nobody else has the table open: every mark is stale
  EXPECT_GE(clock(), 12.0);
  EXPECT_LT(clock(), 13.0);
  EXPECT_EQ(screen().RowUtf8(17).find("Mam problemy"), std::string::npos);
  // The station still holds firma.dbf for sole use after its probe, which
  // Windows refuses to any reader: closed before the slots are read.
  tables::Areas().CloseAll();
  EXPECT_EQ(Slots(), "1000000000");
  screen().SetWaitHook(nullptr);
}

}  // namespace
}  // namespace skelbo2

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == skelbo2::kStationFlag) return skelbo2::Station();
  if (argc > 1 && std::string(argv[1]) == skelbo2::kGateHolderFlag) return skelbo2::GateHolder();
  if (argc > 1 && std::string(argv[1]) == skelbo2::kAlertHolderFlag) return skelbo2::AlertHolder();
  return skelbo2::testkit::TestMain(argc, argv);
}
