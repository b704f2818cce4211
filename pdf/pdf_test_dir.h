// Test support for PDF documents: a fresh runtime root working in an empty
// temporary folder, and the PDF tools that check what was written.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>

#include "core/runtime.h"
#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "testkit/temp_folder_test.h"

namespace skelbo2::pdf::testing {

// What a shell command writes to its standard output.
inline std::string RunTool(const std::string& command) {
#ifdef _WIN32
  FILE* p = ::_popen(command.c_str(), "rb");
#else
  FILE* p = ::popen(command.c_str(), "r");
#endif
  std::string out;
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = ::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
#ifdef _WIN32
  ::_pclose(p);
#else
  ::pclose(p);
#endif
  return out;
}

// The PDF tools (qpdf, poppler's) are Linux programs: a Windows build checks
// its documents without them.
inline bool HaveTool(const std::string& tool) {
#ifdef _WIN32
  (void)tool;
  return false;
#else
  return !RunTool("command -v " + tool).empty();
#endif
}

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

// Works in a fresh temporary folder, the current directory while the test
// runs; its files are read and written by their host names (lower case).
class PdfFolderTest : public testkit::TempFolderTest {
 protected:
  PdfFolderTest() : TempFolderTest("skelbo2-pdf") {}

  FixedTimeEnv env_{platform::Env::Default()};
  core::Runtime runtime_{env_};
  core::RuntimeScope scope_{runtime_};
};

}  // namespace skelbo2::pdf::testing
