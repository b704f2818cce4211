// A temporary company directory as the current directory, with a fresh
// runtime root, for the settings-file tests.
#pragma once

#include <memory>

#include "core/runtime.h"
#include "platform/env.h"
#include "testkit/temp_folder_test.h"

namespace skelbo2::print::testing {

class SettingsDirTest : public testkit::TempFolderTest {
 protected:
  SettingsDirTest() : TempFolderTest("skelbo2-print") {}
  void SetUp() override {
    runtime_ = std::make_unique<core::Runtime>(platform::Env::Default());
    scope_ = std::make_unique<core::RuntimeScope>(*runtime_);
  }
  void TearDown() override {
    scope_.reset();
    runtime_.reset();
  }

  std::unique_ptr<core::Runtime> runtime_;
  std::unique_ptr<core::RuntimeScope> scope_;
};

}  // namespace skelbo2::print::testing
