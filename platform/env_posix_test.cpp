// What only the POSIX Env does: a full disk met through the file-size limit,
// and a shop's script standing in for the mail sender. The contract every Env
// keeps is in env_test.cpp.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <vector>

#include "platform/env.h"
#include "platform/lock_offsets.h"
#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using namespace skelbo2::platform;

namespace {

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream("FIRMA.DBF") << "0123456789"; }
  Env& env() { return Env::Default(); }

  skelbo2::testkit::TempFolder temp_{"skelbo2-env", skelbo2::testkit::TempFolder::Enter::kYes};
};

// A write that gets part of its bytes out and then no more fails with the
// cause, converted: callers see one code for a full disk, never a count.
TEST_F(EnvTest, AWriteThatStopsShortFailsWithTheDiskFullCode) {
  auto f = env().Open("tx.txt", {Access::kReadWrite, Share::kShared, Disposition::kCreateAlways});
  ASSERT_TRUE(f.ok());
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 100;  // the file may not grow past 100 bytes
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto written = (*f)->WriteAt(0, std::string(150, 'x'));
  auto none = (*f)->WriteAt(100, "y");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), dos::kDiskFull);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), dos::kDiskFull);
  EXPECT_EQ(fs::file_size("tx.txt"), 100u);
}

// Names of files on the disk of the company folder, as the host has them.
std::vector<std::string> NamesOnDisk(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A shop with Linux and Windows stations on one folder: what a Linux station
// creates under a Polish name is UTF-8 on disk; what a Windows station made
// (UTF-8 through Samba) and what an older build left (raw 852 bytes) is
// opened by its 852 name in any letter case, and listed back in 852.
TEST_F(EnvTest, PolishNamesAreUtf8OnDiskAnd852ToTheProgram) {
  constexpr OpenOptions kCreate{Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways};
  ASSERT_TRUE(env().MakeDir("\x9D\xE0" "D\x8D").ok());  // "ŁÓDŹ"
  ASSERT_TRUE(env().Open("\x9D\xE0" "D\x8D\\Sprzeda\xBE.TXT", kCreate).ok());
  // ASCII letters lowered, as the program creates every name; Polish ones as typed.
  EXPECT_EQ(NamesOnDisk("\u0141\u00d3d\u0179"), std::vector<std::string>{"sprzeda\u017c.txt"});

  std::ofstream("Zam\u00f3wienie \u017bABKA.TXT") << "windows";  // a Windows station's file
  std::ofstream("stary\xA5.dbf") << "old";                           // an older build's
  std::ofstream("\u03a9.txt") << "";                                 // no name the program could type
  struct Case {
    const char* name;
    const char* contents;
  } cases[] = {
      {"Zam\xA2wienie \xBD" "abka.txt", "windows"},
      {"ZAM\xE0WIENIE \xBD\x41\x42KA.TXT", "windows"},
      {"zam\xA2wienie \xBE" "abka.txt", "windows"},
      {"stary\xA5.dbf", "old"},
      {"STARY\xA4.DBF", "old"},
  };
  for (const Case& k : cases) {
    auto f = env().Open(k.name, {});
    ASSERT_TRUE(f.ok()) << k.name << ": " << f.error();
    std::string got(16, '\0');
    got.resize((*f)->ReadAt(0, got).value());
    EXPECT_EQ(got, k.contents) << k.name;
    EXPECT_TRUE(env().FileExists(k.name)) << k.name;
  }
  EXPECT_EQ(env().ListFiles("*.txt"), (std::vector<std::string>{"?.txt", "Zam\xA2wienie \xBD\x41\x42KA.TXT"}));
  EXPECT_EQ(env().ListFiles("STARY?.*"), std::vector<std::string>{"stary\xA5.dbf"});
  EXPECT_EQ(env().ListFiles("\x88\xA2" "d\xAB\\s*"), std::vector<std::string>{"\x88\xA2" "d\xAB\\sprzeda\xBE.txt"});
  EXPECT_TRUE(env().FileExists("\x9D\xE0" "D\x8D\\*.TXT"));

  // Deleted and renamed by their 852 names, wherever they came from.
  EXPECT_TRUE(env().Rename("ZAM\xE0WIENIE \xBD\x41\x42KA.TXT", "Zam\xA2wienie.old").ok());
  EXPECT_TRUE(env().Delete("STARY\xA4.DBF").ok());
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"FIRMA.DBF", "zam\u00f3wienie.old", "\u0141\u00d3d\u0179",
                                                     "\u03a9.txt"}));
}

TEST_F(EnvTest, RunsAProgramWithArgumentsAndNoShell) {
  std::ofstream("BLAT.EXE") << "#!/bin/sh\necho \"$@\" > args.txt\nexit 3\n";
  fs::permissions("BLAT.EXE", fs::perms::owner_all);
  auto rc = env().Run("blat.exe", {"text.txt", "-subject", "a; rm -rf x"});
  ASSERT_TRUE(rc.ok());
  EXPECT_EQ(rc.value(), 3);
  std::ifstream in("args.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "text.txt -subject a; rm -rf x");
  EXPECT_EQ(env().Run("nothere.exe", {}).error(), dos::kFileNotFound);
}

}  // namespace
