/*
 * Checks Str2 against a table of numbers and their two-character texts, UsunSpacje on blanks and
 * other bytes, and FileX inside a temporary directory.
 */
#include "console/_fun3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/headless_session.h"
#include "testkit/scoped_temp_dir.h"

namespace skelbo2::console {
namespace {

TEST(Str2, TwoCharacters) {
  struct Case {
    double n;
    const char* want;
  } cases[] = {{5, "05"},  {1, "01"},   {9, "09"},    {12, "12"}, {99, "99"},
               {0, "00"},  {100, "00"}, {1234, "00"}, {9.6, "10"}, {9.4, "09"},
               {-1, "-1"}, {-9, "-9"},  {-10, "**"},  {0.4, "00"}, {99.5, "00"}};
  for (const auto& c : cases) EXPECT_EQ(Str2(c.n), c.want) << c.n;
}

TEST(UsunSpacje, RemovesEveryBlank) {
  EXPECT_EQ(UsunSpacje(" a b "), "ab");
  EXPECT_EQ(UsunSpacje(""), "");
  EXPECT_EQ(UsunSpacje("\tx\xa5 "), "\tx\xa5");  // only 0x20 is a blank
}

// The temporary directory is created and entered, and the headless session set up, before SetUp
// makes one subdirectory and two files in it.
class FileXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("SUBDIR");
    std::ofstream("DIBAL.OLD") << "x";
    std::ofstream("lpt.txt") << "x";
  }
  testkit::ScopedTempDir temp_{"skelbo2-filex", testkit::ScopedTempDir::Enter::kYes};
  HeadlessSession session_;
};

TEST_F(FileXTest, ToleratesBlanksAndCaseButNotDirectories) {
  EXPECT_TRUE(FileX("DIBAL.OLD"));
  EXPECT_TRUE(FileX("DIBAL. OLD"));  // a blank after the dot
  EXPECT_TRUE(FileX("  dibal.old "));
  EXPECT_TRUE(FileX("LPT.TXT"));
  // Without blanks this is "LPT.TXT", which finds the file created as "lpt.txt".
  EXPECT_TRUE(FileX("L P T . T X T"));
  EXPECT_TRUE(FileX("*.OLD"));
  EXPECT_FALSE(FileX("DIBAL.500"));
  EXPECT_FALSE(FileX("SUBDIR"));  // a directory is not a file
  EXPECT_FALSE(FileX("subdir\\"));
  // An empty name matches nothing.
  EXPECT_FALSE(FileX(""));
}

}  // namespace
}  // namespace skelbo2::console
