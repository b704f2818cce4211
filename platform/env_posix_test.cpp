// Env on a real file system, with real second processes for sharing and locks.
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
#include "testkit/scoped_temp_dir.h"
#include "tests/other_process.h"

namespace fs = std::filesystem;
using namespace skelbo2::platform;
using skelbo2::testsupport::OtherProcess;

namespace {

class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream("FIRMA.DBF") << "0123456789"; }
  Env& env() { return Env::Default(); }

  // Runs fn in a child process (a second station); its return value is the exit code.
  static int InChild(const std::function<int()>& fn) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  }
  static int OpenError(std::string_view name, Share share) {
    auto f = Env::Default().Open(name, {Access::kReadWrite, share, Disposition::kOpenExisting});
    return f.error();
  }

  skelbo2::testkit::ScopedTempDir temp_{"skelbo2-env", skelbo2::testkit::ScopedTempDir::Enter::kYes};
};

TEST_F(EnvTest, SharedBesideSharedExclusiveRefused) {
  auto mine = env().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
  ASSERT_TRUE(mine.ok());
  EXPECT_EQ(InChild([] { return OpenError("FIRMA.DBF", Share::kShared); }), 0);
  EXPECT_EQ(InChild([] { return OpenError("firma.dbf", Share::kExclusive); }), dos::kSharingViolation);
  mine = Result<std::unique_ptr<File>>(Status::Error(dos::kGeneralFailure));  // close
  auto excl = env().Open("firma.dbf", {Access::kRead, Share::kExclusive, Disposition::kOpenExisting});
  ASSERT_TRUE(excl.ok());
  EXPECT_EQ(InChild([] { return OpenError("firma.dbf", Share::kShared); }), dos::kSharingViolation);
  // Even this process cannot open it twice while it is exclusive, as on Windows.
  EXPECT_EQ(OpenError("firma.dbf", Share::kShared), dos::kSharingViolation);
}

TEST_F(EnvTest, RecordLockBytesConflictAcrossProcesses) {
  auto f = env().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
  ASSERT_TRUE(f.ok());
  for (uint64_t off : {uint64_t{1000000005}, uint64_t{4000000005}}) {
    ASSERT_TRUE((*f)->Lock(off, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
    auto probe = [off](uint64_t at) {
      return [at] {
        auto g = Env::Default().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
        if (!g.ok()) return 100;
        return (*g)->Lock(at, 1, LockKind::kExclusive, LockWait::kFailImmediately).error();
      };
      (void)off;
    };
    EXPECT_EQ(InChild(probe(off)), dos::kLockViolation) << off;
    EXPECT_EQ(InChild(probe(off + 1)), 0) << off;
    ASSERT_TRUE((*f)->Unlock(off, 1).ok());
    EXPECT_EQ(InChild(probe(off)), 0) << off;
  }
}

TEST_F(EnvTest, SharedLockBlocksExclusiveInExtendedIndexRange) {
  auto f = env().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
  ASSERT_TRUE(f.ok());
  const uint64_t r = 77;
  ASSERT_TRUE((*f)->Lock(locks::kIndexExtendedLockStart + r, 1, LockKind::kShared, LockWait::kFailImmediately).ok());
  auto whole = [] {
    auto g = Env::Default().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
    return (*g)->Lock(locks::kIndexExtendedLockStart, locks::kIndexExtendedLockLength, LockKind::kExclusive,
                      LockWait::kFailImmediately).error();
  };
  auto reader = [] {
    auto g = Env::Default().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
    return (*g)->Lock(locks::kIndexExtendedLockStart + 77, 1, LockKind::kShared, LockWait::kFailImmediately).error();
  };
  EXPECT_EQ(InChild(whole), dos::kLockViolation);
  EXPECT_EQ(InChild(reader), 0);  // readers share
}

TEST_F(EnvTest, ClosingAnotherDescriptorKeepsLocks) {
  auto f = env().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->Lock(1000000001, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  {
    auto other = env().Open("firma.dbf", {Access::kRead, Share::kShared, Disposition::kOpenExisting});
    ASSERT_TRUE(other.ok());
  }  // closed here; classic POSIX locks would all be gone now
  EXPECT_EQ(InChild([] {
              auto g = Env::Default().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
              return (*g)->Lock(1000000001, 1, LockKind::kExclusive, LockWait::kFailImmediately).error();
            }),
            dos::kLockViolation);
}

TEST_F(EnvTest, EmptyRangesLockAndFreeNothing) {
  auto f = env().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->Lock(1000000000, 0, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  ASSERT_TRUE((*f)->Unlock(0, 0).ok());
  auto record_lock = [] {
    auto g = Env::Default().Open("firma.dbf", {Access::kReadWrite, Share::kShared, Disposition::kOpenExisting});
    if (!g.ok()) return 100;
    return (*g)->Lock(1000000005, 1, LockKind::kExclusive, LockWait::kFailImmediately).error();
  };
  EXPECT_EQ(InChild(record_lock), 0) << "nothing beyond the empty range is locked";
  EXPECT_EQ(InChild([] { return OpenError("firma.dbf", Share::kExclusive); }), dos::kSharingViolation)
      << "the shared open still holds its share-mode byte";
}

TEST_F(EnvTest, DeleteRefusedWhileAnotherProcessHoldsTheFile) {
  std::ofstream("tx.txt") << "abc";
  // A second station reading it holds it.
  OtherProcess held("TX.TXT", Share::kShared, std::nullopt, Access::kRead);
  ASSERT_TRUE(held.ready());
  EXPECT_EQ(env().Delete("tx.txt").error(), dos::kSharingViolation);
  EXPECT_TRUE(env().FileExists("tx.txt"));
  held.Release();
  EXPECT_TRUE(env().Delete("TX.TXT").ok());
  EXPECT_FALSE(env().FileExists("tx.txt"));
  EXPECT_EQ(env().Delete("tx.txt").error(), dos::kFileNotFound);
}

TEST_F(EnvTest, RenameReplacesTheTargetUnlessAnotherProcessHoldsIt) {
  std::ofstream("TX01.TMP") << "new";
  std::ofstream("tx.txt") << "old";
  // A second station reading it holds it.
  OtherProcess held("TX.TXT", Share::kShared, std::nullopt, Access::kRead);
  ASSERT_TRUE(held.ready());
  EXPECT_EQ(env().Rename("tx01.tmp", "TX.TXT").error(), dos::kSharingViolation);
  EXPECT_TRUE(env().FileExists("tx01.tmp"));
  held.Release();
  // The existing file keeps its name on disk; the old one is gone.
  ASSERT_TRUE(env().Rename("tx01.tmp", "TX.TXT").ok());
  EXPECT_FALSE(env().FileExists("tx01.tmp"));
  std::ifstream in("tx.txt");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "new");
  EXPECT_EQ(env().Rename("tx01.tmp", "tx.txt").error(), dos::kFileNotFound);
}

TEST_F(EnvTest, CreateAlwaysTruncatesOnlyWhenSharingAllows) {
  auto holder = env().Open("firma.dbf", {Access::kRead, Share::kExclusive, Disposition::kOpenExisting});
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(InChild([] {
              return Env::Default()
                  .Open("firma.dbf", {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways})
                  .error();
            }),
            dos::kSharingViolation);
  EXPECT_EQ(fs::file_size("FIRMA.DBF"), 10u);
}

TEST_F(EnvTest, FileExistsAndPatterns) {
  fs::create_directory("PDF");
  std::ofstream("Dibal.500") << "";
  struct Case {
    const char* name;
    bool want;
  } cases[] = {
      {"dibal.500", true}, {" DIBAL.500 ", true}, {"dibal.501", false}, {"pdf", false},
      {"dibal.500\\", false}, {"*.500", true}, {"DIBAL.?00", true}, {"*.xyz", false},
      {"pdf\\*", false},  // a directory with no files
  };
  for (const Case& k : cases) EXPECT_EQ(env().FileExists(k.name), k.want) << k.name;
  EXPECT_EQ(env().ListFiles("*.dbf"), std::vector<std::string>{"FIRMA.DBF"});
}

TEST_F(EnvTest, DirectoriesReadWriteAndErrors) {
  EXPECT_TRUE(env().MakeDir("DIBALRMS").ok());
  EXPECT_EQ(env().MakeDir("dibalrms").error(), dos::kFileExists);
  EXPECT_TRUE(fs::is_directory("dibalrms"));
  auto f = env().Open("DIBALRMS\\TX.TXT", {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
  ASSERT_TRUE(f.ok());
  ASSERT_EQ((*f)->WriteAt(0, "02L200M00").value(), 9u);
  char buf[16];
  EXPECT_EQ((*f)->ReadAt(3, std::span<char>(buf, 16)).value(), 6u);  // short at the end
  EXPECT_EQ(std::string(buf, 6), "200M00");
  EXPECT_TRUE((*f)->Truncate(3).ok());
  EXPECT_EQ((*f)->Size().value(), 3u);
  EXPECT_TRUE(fs::exists("dibalrms/tx.txt"));
  EXPECT_EQ(env().Open("missing.dbf", {}).error(), dos::kFileNotFound);
  EXPECT_EQ(env().Open("nodir\\x.dbf", {}).error(), dos::kFileNotFound);
  EXPECT_EQ(env().Open("dibalrms", {}).error(), dos::kAccessDenied);
}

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
