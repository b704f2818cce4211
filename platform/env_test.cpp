// What every Env keeps, whatever the OS: sharing, locks at the suite's
// offsets, deleting and replacing files held open, names and listing, running
// a program. Other stations are real processes (testkit/other_station.h), so
// the same tests run against the POSIX and the Win32 implementation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/lock_offsets.h"
#include "testkit/child_process.h"
#include "testkit/other_station.h"
#include "testkit/temp_folder.h"

namespace fs = std::filesystem;
using namespace skelbo2::platform;
using skelbo2::testkit::OtherStation;
using skelbo2::testkit::OtherStationError;

namespace {

constexpr OpenOptions kSharedRw{Access::kReadWrite, Share::kShared, Disposition::kOpenExisting};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EnvContractTest : public ::testing::Test {
 protected:
  EnvContractTest() : dir_("skelbo2_env", skelbo2::testkit::TempFolder::Enter::kYes) {
    std::ofstream("FIRMA.DBF", std::ios::binary) << "0123456789";
  }
  Env& env() { return Env::Default(); }
  static std::string N(uint64_t v) { return std::to_string(v); }

  skelbo2::testkit::TempFolder dir_;
};

TEST_F(EnvContractTest, SharedBesideSharedExclusiveRefused) {
  auto mine = env().Open("firma.dbf", kSharedRw);
  ASSERT_TRUE(mine.ok());
  EXPECT_EQ(OtherStationError({"open", "FIRMA.DBF", "shared"}), 0);
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "exclusive"}), dos::kSharingViolation);
  mine = Result<std::unique_ptr<File>>(Status::Error(dos::kGeneralFailure));  // close
  auto excl = env().Open("firma.dbf", {Access::kRead, Share::kExclusive, Disposition::kOpenExisting});
  ASSERT_TRUE(excl.ok());
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared"}), dos::kSharingViolation);
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "read"}), dos::kSharingViolation);
  // Even this process cannot open it twice while it is exclusive.
  EXPECT_EQ(env().Open("firma.dbf", kSharedRw).error(), dos::kSharingViolation);
}

// The suite's lock positions (both table layouts, the index's extended range,
// the log-in gate's byte) conflict across processes exactly on their bytes.
TEST_F(EnvContractTest, LocksAtTheSuitesOffsetsConflictAcrossProcesses) {
  struct Case {
    const char* what;
    uint64_t offset, length;
  } cases[] = {
      {"record 5, default layout", locks::kDefaultRecordBase + 5, 1},
      {"record 5, extended layout", locks::kExtendedRecordBase + 5, 1},
      {"whole table, default layout", locks::kDefaultFileLockStart, locks::kDefaultFileLockLength},
      {"whole table, extended layout", locks::kExtendedFileLockStart, locks::kExtendedFileLockLength},
      {"log-in gate", locks::kLoginSerialByte, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = env().Open("firma.dbf", kSharedRw);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE((*f)->Lock(c.offset, c.length, LockKind::kExclusive, LockWait::kFailImmediately).ok());
    const uint64_t last = c.offset + c.length - 1;
    EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(c.offset), "1", "x"}), dos::kLockViolation);
    EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(last), "1", "s"}), dos::kLockViolation);
    EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(last + 1), "1", "x"}), 0);
    ASSERT_TRUE((*f)->Unlock(c.offset, c.length).ok());
    EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(c.offset), "1", "x"}), 0);
  }
}

TEST_F(EnvContractTest, SharedLocksShareAndKeepWritersOut) {
  auto f = env().Open("firma.dbf", kSharedRw);
  ASSERT_TRUE(f.ok());
  const uint64_t reader = locks::kIndexExtendedLockStart + 77;
  ASSERT_TRUE((*f)->Lock(reader, 1, LockKind::kShared, LockWait::kFailImmediately).ok());
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(locks::kIndexExtendedLockStart),
                               N(locks::kIndexExtendedLockLength), "x"}),
            dos::kLockViolation);
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(reader), "1", "s"}), 0);  // readers share
  // This handle makes its own shared lock exclusive, and frees it with one unlock.
  ASSERT_TRUE((*f)->Lock(reader, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(reader), "1", "s"}), dos::kLockViolation);
  ASSERT_TRUE((*f)->Unlock(reader, 1).ok());
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", N(reader), "1", "x"}), 0);
}

TEST_F(EnvContractTest, LocksBelongToTheirHandleAndOutliveOthersClosing) {
  auto f = env().Open("firma.dbf", kSharedRw);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->Lock(1000000001, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  {
    auto other = env().Open("firma.dbf", kSharedRw);
    ASSERT_TRUE(other.ok());
    // Another handle of this very process is refused too.
    EXPECT_EQ((*other)->Lock(1000000001, 1, LockKind::kExclusive, LockWait::kFailImmediately).error(),
              dos::kLockViolation);
  }  // closed here: the first handle's lock stays
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", "1000000001", "1", "x"}), dos::kLockViolation);
  // Locks held by a station go when it ends.
  {
    OtherStation holder({"open", "firma.dbf", "shared", "lock", "1000000009", "1", "x", "hold"});
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ((*f)->Lock(1000000009, 1, LockKind::kExclusive, LockWait::kFailImmediately).error(),
              dos::kLockViolation);
    holder.Release();
  }
  EXPECT_TRUE((*f)->Lock(1000000009, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
}

// The log-in gate's handle: its locks conflict across stations, yet it never
// keeps anybody (this station included) from opening the file for sole use.
TEST_F(EnvContractTest, LockOnlyHandlesNeverStandInTheWayOfSoleUse) {
  const OpenOptions lock_only{Access::kReadWrite, Share::kLockOnly, Disposition::kOpenExisting};
  auto gate = env().Open("firma.dbf", lock_only);
  ASSERT_TRUE(gate.ok());
  ASSERT_TRUE((*gate)->Lock(locks::kLoginSerialByte, 1, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  {
    auto probe = env().Open("firma.dbf", {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
    EXPECT_TRUE(probe.ok()) << probe.error();
    EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared"}), dos::kSharingViolation);
  }
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "exclusive"}), 0);
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "lockonly", "lock", N(locks::kLoginSerialByte), "1", "x"}),
            dos::kLockViolation);
  {
    OtherStation holder({"open", "firma.dbf", "exclusive", "hold"});
    ASSERT_TRUE(holder.Holding());
    EXPECT_TRUE(env().Open("firma.dbf", lock_only).ok());
    holder.Release();
  }
  EXPECT_EQ(env().Open("missing.dbf", lock_only).error(), dos::kFileNotFound);
}

TEST_F(EnvContractTest, EmptyRangesLockAndFreeNothing) {
  auto f = env().Open("firma.dbf", kSharedRw);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->Lock(1000000000, 0, LockKind::kExclusive, LockWait::kFailImmediately).ok());
  ASSERT_TRUE((*f)->Unlock(0, 0).ok());
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "shared", "lock", "1000000005", "1", "x"}), 0)
      << "nothing beyond the empty range is locked";
  EXPECT_EQ(OtherStationError({"open", "firma.dbf", "exclusive"}), dos::kSharingViolation)
      << "the shared open still shares";
}

TEST_F(EnvContractTest, DeleteRefusedWhileAnotherProcessHoldsTheFile) {
  std::ofstream("tx.txt") << "abc";
  {
    OtherStation holder({"open", "TX.TXT", "shared", "read", "hold"});
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(env().Delete("tx.txt").error(), dos::kSharingViolation);
    EXPECT_TRUE(env().FileExists("tx.txt"));
    holder.Release();
  }
  EXPECT_TRUE(env().Delete("TX.TXT").ok());
  EXPECT_FALSE(env().FileExists("tx.txt"));
  EXPECT_EQ(env().Delete("tx.txt").error(), dos::kFileNotFound);
}

TEST_F(EnvContractTest, RenameReplacesTheTargetUnlessAnotherProcessHoldsIt) {
  std::ofstream("TX01.TMP") << "new";
  std::ofstream("tx.txt") << "old";
  {
    OtherStation holder({"open", "TX.TXT", "shared", "read", "hold"});
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(env().Rename("tx01.tmp", "TX.TXT").error(), dos::kSharingViolation);
    EXPECT_TRUE(env().FileExists("tx01.tmp"));
    holder.Release();
  }
  ASSERT_TRUE(env().Rename("tx01.tmp", "TX.TXT").ok());
  EXPECT_FALSE(env().FileExists("tx01.tmp"));
  EXPECT_EQ(Slurp("tx.txt"), "new");
  EXPECT_EQ(env().Rename("tx01.tmp", "tx.txt").error(), dos::kFileNotFound);
}

TEST_F(EnvContractTest, CreateAlwaysTruncatesOnlyWhenSharingAllows) {
  OtherStation holder({"open", "firma.dbf", "exclusive", "read", "hold"});
  ASSERT_TRUE(holder.Holding());
  EXPECT_EQ(env().Open("firma.dbf", {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways}).error(),
            dos::kSharingViolation);
  EXPECT_EQ(fs::file_size("FIRMA.DBF"), 10u);
}

// A new file is never made through a name that is already there, and the
// folder sync that follows a rename succeeds on a folder that exists.
TEST_F(EnvContractTest, CreateNewRefusesEveryExistingNameAndFoldersSync) {
  constexpr OpenOptions kNew{Access::kReadWrite, Share::kShared, Disposition::kCreateNew};
  EXPECT_EQ(env().Open("FIRMA.DBF", kNew).error(), dos::kFileExists);
  EXPECT_EQ(fs::file_size("FIRMA.DBF"), 10u);
  fs::create_directory("folder");
  EXPECT_FALSE(env().Open("FOLDER", kNew).ok());
  auto made = env().Open("TX01.TMP", kNew);
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE((*made)->WriteAt(0, "new").ok());
  EXPECT_TRUE((*made)->Sync().ok());
  made = Result<std::unique_ptr<File>>(Status::Error(dos::kGeneralFailure));  // close
  EXPECT_EQ(Slurp("tx01.tmp"), "new");
  EXPECT_TRUE(env().SyncFolder("FOLDER").ok());
  EXPECT_TRUE(env().SyncFolder(".").ok());
}

TEST_F(EnvContractTest, FileExistsAndPatterns) {
  fs::create_directory("PDF");
  std::ofstream("Dibal.500") << "";
  std::ofstream("PDF/.hidden") << "";
  struct Case {
    const char* name;
    bool want;
  } cases[] = {
      {"dibal.500", true}, {" DIBAL.500 ", true}, {"dibal.501", false}, {"pdf", false},
      {"dibal.500\\", false}, {"*.500", true}, {"DIBAL.?00", true}, {"d?bal.5*", true}, {"*.xyz", false},
      {"dibal.?", false}, {"pdf\\*", false},  // a folder with no files but a hidden name
  };
  for (const Case& k : cases) EXPECT_EQ(env().FileExists(k.name), k.want) << k.name;
  EXPECT_EQ(env().ListFiles("*.dbf"), std::vector<std::string>{"FIRMA.DBF"});
  EXPECT_EQ(env().ListFiles("*"), (std::vector<std::string>{"Dibal.500", "FIRMA.DBF"}));
  std::ofstream("PDF/Faktura 1.pdf") << "";
  EXPECT_EQ(env().ListFiles("pdf\\f*.PDF"), std::vector<std::string>{"pdf\\Faktura 1.pdf"});
}

// Names are the program's code page 852 bytes: a file made under a Polish
// name is found, listed and opened under that name.
TEST_F(EnvContractTest, PolishNamesRoundTrip) {
  const std::string name = "Za\xBE\xA2\x88\x86.TXT";  // "Zażółć.TXT"
  auto f = env().Open(name, {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->WriteAt(0, "x").ok());
  f = Result<std::unique_ptr<File>>(Status::Error(dos::kGeneralFailure));  // close
  EXPECT_TRUE(env().FileExists(name));
  // Letter case as found on disk (files made on Linux are lower case).
  std::vector<std::string> listed = env().ListFiles("za*.txt");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(AsciiUpper(listed[0]), AsciiUpper(name));
  EXPECT_TRUE(env().Open(name, kSharedRw).ok());
  EXPECT_TRUE(env().Delete(name).ok());
}

TEST_F(EnvContractTest, DirectoriesReadWriteAndErrors) {
  EXPECT_TRUE(env().MakeDir("DIBALRMS").ok());
  EXPECT_EQ(env().MakeDir("dibalrms").error(), dos::kFileExists);
  EXPECT_TRUE(fs::is_directory("dibalrms") || fs::is_directory("DIBALRMS"));
  auto f = env().Open("DIBALRMS\\TX.TXT", {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->WriteAt(0, "02L200M00").ok());
  char buf[16];
  EXPECT_EQ((*f)->ReadAt(3, std::span<char>(buf, 16)).value(), 6u);  // short at the end
  EXPECT_EQ(std::string(buf, 6), "200M00");
  EXPECT_TRUE((*f)->Truncate(3).ok());
  EXPECT_EQ((*f)->Size().value(), 3u);
  EXPECT_TRUE((*f)->Sync().ok());
  EXPECT_EQ(env().ListFiles("dibalrms\\*.txt").size(), 1u);
  EXPECT_EQ(env().Open("missing.dbf", {}).error(), dos::kFileNotFound);
  // A missing folder: POSIX only says the name is missing, Windows that the path is.
  const int no_folder = env().Open("nodir\\x.dbf", {}).error();
  EXPECT_TRUE(no_folder == dos::kFileNotFound || no_folder == dos::kPathNotFound) << no_folder;
  EXPECT_EQ(env().Open("dibalrms", {}).error(), dos::kAccessDenied);
}

TEST_F(EnvContractTest, EnvironmentAndLocalTime) {
  EXPECT_FALSE(env().GetEnv("SKELBO2_SURELY_NOT_SET_ANYWHERE").has_value());
  LocalTime t = env().Now();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.utc_offset_minutes >= -12 * 60 && t.utc_offset_minutes <= 14 * 60);
  int64_t a = env().MonotonicNanos(), b = env().MonotonicNanos();
  EXPECT_LE(a, b);
}

// The mail sender's arguments arrive one by one, unchanged, whatever they
// hold; nothing interprets them. The sender here is a copy of this test
// program (testkit/other_station.h: it writes its arguments to args.txt).
TEST_F(EnvContractTest, RunsAProgramWithAwkwardArgumentsUnchanged) {
  fs::copy_file(skelbo2::testkit::ThisExecutable(), "BLAT.EXE");
  const std::vector<std::string> args = {
      "text.txt",
      "-subject",
      "a; rm -rf x & del *.* | more > out",
      "two  spaces",
      "quote\"inside",
      "\"quoted\"",
      "trailing\\",
      "trailing space and slash \\",
      "back\\\\slashes \\\" mixed",
      "C:\\Program Files\\DibalCOM\\",
      "",
      "%PATH% $HOME",
  };
  auto rc = env().Run("blat.exe", args);
  ASSERT_TRUE(rc.ok()) << rc.error();
  EXPECT_EQ(rc.value(), 3);
  std::string want;
  for (const std::string& a : args) want += a + "\n";
  EXPECT_EQ(Slurp("args.txt"), want);
  EXPECT_EQ(env().Run("nothere.exe", {}).error(), dos::kFileNotFound);
}

}  // namespace

int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
