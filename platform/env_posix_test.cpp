// What only the POSIX Env does: a full disk met through the file-size limit,
// and a shop's script standing in for the mail sender. The contract every Env
// keeps is in env_test.cpp.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>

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
