// Test support: a fresh runtime root with a headless console, working in a
// temporary directory that is the current directory while the test runs, with
// drive C: mapped into it (SKELBO2_DRIVE_C). Errors raised through the
// run-time error hook are recorded and answered from a script (kDefault when
// the script is empty), unless a test installs the real error report.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console/console.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/headless_backend.h"
#include "tables/work_areas.h"
#include "testkit/environment.h"
#include "testkit/temp_folder_test.h"

namespace skelbo2::testsupport {

class StationTest : public testkit::TempFolderTest {
 protected:
  StationTest() : TempFolderTest("skelbo2-station") {
    MakeFolder(Path("drive_c"));
    drive_c_.emplace("SKELBO2_DRIVE_C", Path("drive_c"));
    UseEnv(platform::Env::Default());
  }
  // A fresh runtime root on env (a test's failing environment, say), with the
  // headless console and the scripted error answers.
  void UseEnv(platform::Env& env) {
    scope_.reset();
    runtime_.reset();
    runtime_ = std::make_unique<core::Runtime>(env);
    scope_ = std::make_unique<core::RuntimeScope>(*runtime_);
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend_ = backend.get();
    console::AttachBackend(std::move(backend));
    runtime_->set_error_handler([this](const core::ErrorRecord& e) {
      errors_.push_back(e);
      if (answers_.empty()) return core::ErrorAnswer::kDefault;
      core::ErrorAnswer a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  ~StationTest() override {
    tables::Areas().CloseAll();
    scope_.reset();
    runtime_.reset();
  }

  // Runs Main as the program does; its exit code.
  int RunMain() {
    try {
      app::Main();
      return runtime_->exit_code();
    } catch (const core::ProgramExit& e) {
      return e.code;
    }
  }
  platform::HeadlessBackend& screen() { return *backend_; }
  double clock() { return backend_->Now(); }

  std::optional<testkit::ScopedEnvVar> drive_c_;
  std::unique_ptr<core::Runtime> runtime_;
  std::unique_ptr<core::RuntimeScope> scope_;
  platform::HeadlessBackend* backend_ = nullptr;  // owned by the console state
  std::vector<core::ErrorRecord> errors_;
  std::deque<core::ErrorAnswer> answers_;
};

}  // namespace skelbo2::testsupport
