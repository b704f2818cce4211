// Tests of the printing modules that work on files: a fresh temporary folder
// as the current directory, and its files written and read byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/scoped_temp_dir.h"

namespace skelbo2::print::testing {

class FolderTest : public ::testing::Test {
 protected:
  // Writes bytes exactly as given (no line-end translation).
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  testkit::ScopedTempDir temp_{"skelbo2-print", testkit::ScopedTempDir::Enter::kYes};
};

}  // namespace skelbo2::print::testing
