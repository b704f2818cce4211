// Tests of the printing modules: a temporary company folder as the current
// directory, a fresh runtime root with a headless console, the printer ports
// LPT1, LPT2 and COM3 as files of that folder, the printer destination
// installed, and an error handler that records every error and answers from
// a script (then "Default").
//
// A private CUPS server (testkit/private_cupsd.h) is started on demand by
// Cups() (Linux only); without it the spooler finds no server and so no
// printers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/headless_session.h"
#include "core/error.h"
#include "core/runtime.h"
#include "testkit/environment.h"
#include "testkit/temp_folder_test.h"
#include "print/printer_destination.h"
#include "print/output.h"
#ifndef _WIN32
#include "testkit/private_cupsd.h"
#endif

namespace skelbo2::print::testing {

class PrintTest : public testkit::TempFolderTest {
 protected:
  PrintTest() : TempFolderTest("skelbo2-print") {}
  void SetUp() override {
    // The private print server reads the jobs' files from here.
    namespace fs = std::filesystem;
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* port : {"LPT1", "LPT2", "COM3"}) SetEnv(std::string("SKELBO2_") + port, dir_ + "/" + Lower(port) + ".dev");
    // No server until a test asks for one: nothing answers on this socket.
    SetEnv("CUPS_SERVER", dir_ + "/no-cupsd.sock");
    session_ = std::make_unique<console::HeadlessSession>();
    InstallPrinterDestination();
    session_->runtime().set_error_handler([this](const core::ErrorRecord& e) {
      errors_.push_back(e);
      if (answers_.empty()) return core::ErrorAnswer::kDefault;
      core::ErrorAnswer a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  void TearDown() override {
    session_.reset();
#ifndef _WIN32
    cups_.reset();
#endif
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      testkit::SetEnvVar(it->first, it->second);
    }
  }

#ifndef _WIN32
  // The private print server is a Linux program of the test kit (libcups).
  testkit::PrivateCupsd& Cups() {
    if (!cups_) {
      cups_ = std::make_unique<testkit::PrivateCupsd>();
      EXPECT_TRUE(cups_->ok()) << cups_->error();
    }
    return *cups_;
  }
#endif

  void SetEnv(const std::string& name, const std::string& value) {
    saved_.emplace_back(name, testkit::GetEnvVar(name));
    testkit::SetEnvVar(name, value);
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  // What a port received.
  std::string Port(const std::string& port) const { return ReadFileBytes(Path(Lower(port) + ".dev")); }
  bool PortOpened(const std::string& port) const { return Listed(Lower(port) + ".dev"); }
  // Whether the folder lists the name (without regard to case). Not merely
  // FileExists: on Windows "lpt1.dev" names the device LPT1 in every folder.
  bool Listed(const std::string& name) const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (Lower(entry.path().filename().string()) == Lower(name)) return true;
    return false;
  }

  platform::HeadlessBackend& backend() { return session_->backend(); }

#ifndef _WIN32
  std::unique_ptr<testkit::PrivateCupsd> cups_;
#endif
  std::unique_ptr<console::HeadlessSession> session_;
  std::vector<core::ErrorRecord> errors_;
  std::deque<core::ErrorAnswer> answers_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace skelbo2::print::testing
