/*
 * Checks the tolerant file test in a temporary folder holding one directory and two files, one
 * named in upper case and one in lower.
 */
#include "platform/file_presence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/temp_folder.h"

namespace skelbo2::platform {
namespace {

class FileExistsTolerantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("SUBDIR");
    std::ofstream("DIBAL.OLD") << "x";
    std::ofstream("lpt.txt") << "x";
  }
  bool Exists(std::string_view name) { return FileExistsTolerant(Env::Default(), name); }

  // Members are built before SetUp runs, so this folder exists before the relative files are made.
  testkit::TempFolder temp_{"skelbo2-filex", testkit::TempFolder::Enter::kYes};
};

TEST_F(FileExistsTolerantTest, ToleratesBlanksAndCaseButNotDirectories) {
  EXPECT_TRUE(Exists("DIBAL.OLD"));
  EXPECT_TRUE(Exists("DIBAL. OLD"));  // a blank after the dot
  EXPECT_TRUE(Exists("  dibal.old "));
  EXPECT_TRUE(Exists("LPT.TXT"));
  // With every blank removed, the lower-case spelling is exactly lpt.txt.
  EXPECT_TRUE(Exists("L P T . T X T"));
  EXPECT_TRUE(Exists("*.OLD"));
  EXPECT_FALSE(Exists("DIBAL.500"));
  EXPECT_FALSE(Exists("SUBDIR"));  // a directory is not a file
  EXPECT_FALSE(Exists("subdir\\"));
  EXPECT_FALSE(Exists(""));
}

}  // namespace
}  // namespace skelbo2::platform
