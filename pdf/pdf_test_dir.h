// Test support for PDF documents: a fresh runtime root working in an empty
// temporary folder, and the PDF tools that check what was written.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/runtime.h"
#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "testkit/scoped_temp_dir.h"

namespace skelbo2::pdf::testing {

// What a shell command writes to its standard output.
inline std::string RunTool(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = ::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool HaveTool(const std::string& tool) { return !RunTool("command -v " + tool).empty(); }

// qpdf finds no fault in the document at host path `path`.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& path) {
  std::string out = RunTool("qpdf --check '" + path + "' 2>&1; echo \"exit=$?\"");
  if (out.find("No syntax or stream encoding errors found") != std::string::npos &&
      out.find("exit=0") != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out;
}

// The real Env with a fixed local time, so documents can be compared byte for byte.
class FixedTimeEnv : public platform::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  platform::LocalTime now{2024, 3, 5, 14, 7, 9, 0, 60};

  platform::LocalTime Now() override { return now; }
};

// Works in a fresh temporary folder, the current directory while the test runs.
class TempDirTest : public ::testing::Test {
 protected:
  // Files are read and written here by their host names (lower case).
  static void Write(const std::string& host_name, const std::string& bytes) {
    std::ofstream(host_name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& host_name) {
    std::ifstream in(host_name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  testkit::ScopedTempDir temp_{"skelbo2-pdf", testkit::ScopedTempDir::Enter::kYes};
  FixedTimeEnv env_{platform::Env::Default()};
  core::Runtime runtime_{env_};
  core::RuntimeScope scope_{runtime_};
};

}  // namespace skelbo2::pdf::testing
