// Shared fixture of the table engine's tests: a fresh runtime root working in
// a temporary directory (the current directory while the test runs), with an
// error handler that records every raised error and answers from a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "platform/env.h"
#include "tables/recording_env.h"
#include "tables/work_areas.h"
#include "testkit/temp_folder.h"

namespace skelbo2::tables::testing {

class TablesTest : public ::testing::Test {
 protected:
  TablesTest() : env_(platform::Env::Default()), runtime_(env_), scope_(runtime_) {
    runtime_.set_error_handler([this](const core::ErrorRecord& e) {
      errors_.push_back(e);
      if (answers_.empty()) return core::ErrorAnswer::kDefault;
      core::ErrorAnswer a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  // Every table is closed before the folder goes.
  ~TablesTest() override { Areas().CloseAll(); }

  std::string Path(const std::string& rel) const { return dir_.Path(rel); }
  WorkAreas& wa() { return Areas(); }
  Table& Open(const std::string& name, bool shared = true, bool read_only = false,
              const std::string& alias = "") {
    EXPECT_TRUE(wa().Use(name, alias, shared, read_only)) << name;
    Table* t = wa().Current();
    if (!t) throw std::runtime_error("table did not open: " + name);
    return *t;
  }
  // Record numbers visited by a walk from the first record.
  static std::vector<uint32_t> Walk(Table& t, size_t limit = 1u << 22) {
    std::vector<uint32_t> seen;
    for (t.GoTop(); !t.Eof() && seen.size() < limit; t.Skip()) seen.push_back(t.RecNo());
    return seen;
  }

  RecordingEnv env_;
  core::Runtime runtime_;
  core::RuntimeScope scope_;
  testkit::TempFolder dir_{"skelbo2-tables", testkit::TempFolder::Enter::kYes};
  std::vector<core::ErrorRecord> errors_;
  std::deque<core::ErrorAnswer> answers_;
};

}  // namespace skelbo2::tables::testing
