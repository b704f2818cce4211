// A temporary company directory as the current directory, with a fresh
// runtime root, for the settings-file tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/runtime.h"
#include "platform/env.h"

namespace skelbo2::print::testing {

class SettingsDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("skelbo2_settings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    runtime_ = std::make_unique<core::Runtime>(platform::Env::Default());
    scope_ = std::make_unique<core::RuntimeScope>(*runtime_);
  }
  void TearDown() override {
    scope_.reset();
    runtime_.reset();
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  // Writes bytes exactly as given (no line-end translation).
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  std::filesystem::path dir_, old_cwd_;
  std::unique_ptr<core::Runtime> runtime_;
  std::unique_ptr<core::RuntimeScope> scope_;
};

}  // namespace skelbo2::print::testing
