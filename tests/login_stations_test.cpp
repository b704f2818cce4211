// Nine stations that start at the same moment: real processes (this test
// program started again, testkit/child_process.h), each with its own runtime
// and headless console, logging in against one company table.
// Each must get a slot of its own and none may be turned away while a slot is
// free; a tenth station is told that all stations are taken.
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
// stations compete for one record lock, and their retries must be spread out
// in time as on real stations (a virtual clock would spend 20 seconds of
// retries in a few microseconds).
constexpr double kTimeScale = 0.002;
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
      slot = app::InNet();
      if (slot != 0 && !app::InitDbf()) slot = -1;
    } catch (const std::exception&) {
      slot = -2;
    } catch (const core::ProgramExit&) {
      slot = -1;
    }
    core::rt().Get<core::ProgramValues>().stacja = std::max(slot, 0);
    std::cout << "slot " << slot << std::endl;
    WaitForRelease();
    if (slot > 0) app::OutNet();
    tables::Areas().CloseAll();
  }
  return 0;
}

// Another station in the middle of its log-in, step by step: holds the gate
// and the company table for sole use, says "ready", closes the table, and
// only after a gap reopens it shared and lets the gate go.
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
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  probe.value().reset();  // closed: the moment another probe could succeed
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::OpenOptions shared{platform::Access::kReadWrite, platform::Share::kShared,
                               platform::Disposition::kOpenExisting};
  auto reopened = env.Open("firma.dbf", shared);
  if (!reopened.ok()) return 4;
  (void)(*gate)->Unlock(platform::locks::kLoginSerialByte, 1);
  WaitForRelease();
  return 0;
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
  EXPECT_EQ(app::InNet(), 0);
  EXPECT_NE(screen().RowUtf8(17).find("Wszystkie stacje zajete"), std::string::npos);
  EXPECT_EQ(Slots(), "1111111110");
  tables::Areas().CloseAll();

  for (auto& s : stations) EXPECT_EQ(s->Wait(), 0);
  EXPECT_EQ(Slots(), "0000000000");  // every station logged out
}

// A station that starts while another is in the middle of its log-in must
// neither be turned away nor take slot 1 a second time.
TEST_F(LoginStationsTest, StationStartingDuringAnotherOnesLogInWaitsForIt) {
  testkit::BuildCompany(dir_, {.st = "1000000000"}, {{"2801234", "Ser", 1}});
  testkit::ChildProcess other({kGateHolderFlag});
  ASSERT_EQ(other.ReadLine().value_or(""), "ready");

  EXPECT_EQ(app::InNet(), 2);
  EXPECT_EQ(Slots(), "1100000000");
  EXPECT_EQ(screen().RowUtf8(17).find("Mam problemy"), std::string::npos);

  EXPECT_EQ(other.Wait(), 0);
}

}  // namespace
}  // namespace skelbo2

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == skelbo2::kStationFlag) return skelbo2::Station();
  if (argc > 1 && std::string(argv[1]) == skelbo2::kGateHolderFlag) return skelbo2::GateHolder();
  return skelbo2::testkit::TestMain(argc, argv);
}
