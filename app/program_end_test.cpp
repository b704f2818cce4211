// The end of the program after "Quit" where an exception cannot pass: the
// net of program_end.h ends the process as main would, with exit code 1.
#include "app/program_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/error_report.h"
#include "console/headless_session.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "testkit/child_process.h"
#include "testkit/environment.h"
#include "testkit/temp_folder.h"

namespace skelbo2 {
namespace {

namespace fs = std::filesystem;

// Raises a write error from its destructor, as ending a capture can.
struct RaisesWhenDestroyed {
  ~RaisesWhenDestroyed() {
    core::ErrorRecord e;
    e.gen_code = core::gen::kWrite;
    e.subsystem = "TERM";
    e.subcode = 2015;
    e.description = "Write error";
    e.file_name = "DIBALRMS\\TX.TXT";
    e.os_code = 112;
    e.can_retry = e.can_default = true;
    (void)core::Raise(e);
  }
};

class QuitNetDeathTest : public ::testing::Test {
 protected:
  static constexpr const char* kDirVariable = "SKELBO2_QUITNET_TEST_DIR";
  // Windows starts a death test's process anew from the beginning: there the
  // folder is the parent's, found through the environment, so that the error
  // log lands where the parent looks.
  void SetUp() override {
    if (auto parent = platform::Env::Default().GetEnv(kDirVariable); parent && !parent->empty()) {
      dir_ = *parent;
    } else {
      temp_.emplace("skelbo2-quitnet");
      dir_ = temp_->path();
      testkit::SetEnvVar(kDirVariable, dir_.string());
    }
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    if (temp_) testkit::SetEnvVar(kDirVariable, std::nullopt);
    temp_.reset();
  }
  // The program's start as main makes it, with "Quit" answered to every alert.
  static void QuitAtEveryAlert(console::HeadlessSession& session) {
    console::InstallErrorReport("skelbo2");
    session.backend().SetIdleHook([&session] { session.backend().PushKey('q'); });
    app::InstallQuitNet();
  }
  std::optional<testkit::TempFolder> temp_;
  fs::path old_, dir_;
};

TEST_F(QuitNetDeathTest, QuitInADestructorEndsTheProgramWithExitCodeOne) {
  EXPECT_EXIT(
      {
        console::HeadlessSession session;
        QuitAtEveryAlert(session);
        { RaisesWhenDestroyed ending_capture; }
        std::_Exit(7);  // not reached
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(fs::exists(dir_ / "error.log"));
}

TEST_F(QuitNetDeathTest, QuitInAnErrorMetWhileTheProgramEndsEndsItWithExitCodeOne) {
  EXPECT_EXIT(
      {
        console::HeadlessSession session;
        QuitAtEveryAlert(session);
        try {
          RaisesWhenDestroyed cleanup;
          throw core::ProgramExit{0};  // an early end, unwinding through the cleanup
        } catch (const core::ProgramExit&) {
        }
        std::_Exit(7);  // not reached
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(fs::exists(dir_ / "error.log"));
}

}  // namespace
}  // namespace skelbo2
