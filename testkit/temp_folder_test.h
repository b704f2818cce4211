// The fixture of every test that works on files: a fresh temporary folder,
// the current directory while the test runs, and the whole-file helpers of
// testkit/temp_folder.h by their short names. Fixtures that need more (a
// runtime root, a console, a company) derive from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testkit/temp_folder.h"

namespace skelbo2::testkit {

class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(const std::string& prefix = "skelbo2-test") : temp_(prefix, TempFolder::Enter::kYes) {}

  // A path inside the folder (a full host path).
  std::string Path(const std::string& relative) const { return temp_.Path(relative); }

  static std::string ReadFileBytes(const std::string& path) { return testkit::ReadFileBytes(path); }
  static void WriteFileBytes(const std::string& path, std::string_view bytes) { testkit::WriteFileBytes(path, bytes); }
  static bool FileExists(const std::string& path) { return testkit::FileExists(path); }
  static void MakeFolder(const std::string& path) { testkit::MakeFolder(path); }

  TempFolder temp_;
  // The folder's path as a string.
  const std::string dir_ = temp_.path().string();
};

}  // namespace skelbo2::testkit
