// Several stations at once: real processes sharing the table and index files
// (this executable started again as the other stations, on every OS).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "platform/lock_offsets.h"
#include "tables/table_test_util.h"
#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"
#include "testkit/other_station.h"
#include "testkit/temp_folder.h"

namespace skelbo2::tables {
namespace {

using testing::LockCall;
using testing::TablesTest;
namespace l = platform::locks;

// Other stations are this executable started again (testkit/other_station.h);
// the two below do what the generic steps cannot: walk the table through the
// engine, and rewrite the index under its writer lock.
constexpr const char* kRecordLocker = "--record-locker";
constexpr const char* kIndexRewriter = "--index-rewriter";

// Whether another process could take the lock on the range now.
bool FreeForOthers(const std::string& name, uint64_t offset, uint64_t length,
                   platform::LockKind kind = platform::LockKind::kExclusive) {
  return testkit::OtherStationError({"open", name, "shared", "lock", std::to_string(offset), std::to_string(length),
                                     kind == platform::LockKind::kShared ? "s" : "x"}) == 0;
}

// The probes, in order; each one's failure is one bit of the result.
int FailedProbes(const std::vector<std::function<bool()>>& probes) {
  int failed = 0;
  for (size_t i = 0; i < probes.size(); ++i) {
    if (!probes[i]()) failed |= 1 << i;
  }
  return failed;
}

// The station of RecordLocksAcrossProcesses: record 3 is held by the test,
// it takes record 4 and says "turn"; on the next line of its input it takes
// record 5 (which lets 4 go) and says "turn" again; it ends when its input
// does. Its exit code says which step failed.
int RecordLocker() {
  core::Runtime runtime(platform::Env::Default());
  core::RuntimeScope scope(runtime);
  WorkAreas& wa = Areas();
  auto hand_over = [] {
    std::cout << "turn" << std::endl;
    std::string line;
    std::getline(std::cin, line);
  };
  if (!wa.Use("as", "", true)) return 10;
  Table* as = wa.Current();
  as->GoTo(3);
  if (as->LockRecord()) return 11;  // held by the first station
  as->GoTo(4);
  if (!as->LockRecord()) return 12;
  hand_over();                       // the first station tries record 4
  as->GoTo(5);
  if (!as->LockRecord()) return 13;  // and record 4 is free again
  hand_over();
  wa.CloseAll();
  return 0;
}

// The station of AnotherStationRewritesTheIndexBetweenTwoSteps: writes the
// bytes of the file `bytes` over as.ntx in place under the index's writer
// lock (extended: the extended layout's).
int IndexRewriter(bool extended, const std::string& bytes) {
  const std::string rewritten = testkit::ReadFileBytes(bytes);
  auto f = platform::Env::Default().Open("as.ntx", {platform::Access::kReadWrite, platform::Share::kShared,
                                                    platform::Disposition::kOpenExisting});
  if (!f.ok()) return 10;
  uint64_t start = extended ? l::kIndexExtendedLockStart : l::kIndexDefaultLockByte;
  uint64_t length = extended ? l::kIndexExtendedLockLength : 1;
  if (!f.value()->Lock(start, length, platform::LockKind::kExclusive, platform::LockWait::kWait).ok()) return 11;
  if (!f.value()->WriteAt(0, rewritten).ok()) return 12;
  if (!f.value()->Truncate(rewritten.size()).ok()) return 13;
  (void)f.value()->Unlock(start, length);
  return 0;
}

class StationsTest : public TablesTest {
 protected:
  void WriteTable(int n) {
    std::vector<testkit::DbfRow> rows;
    for (int i = 1; i <= n; ++i) {
      codes_.push_back(std::string(1, static_cast<char>('A' + i - 1)));
      rows.push_back({{codes_.back()}});
    }
    testkit::WriteDbf(Path("as.dbf"), {{"KOD13", 'C', 13}}, rows);
  }
  std::string IndexBytes(bool extended, uint16_t version) {
    std::vector<testkit::NtxEntry> e;
    for (size_t i = 0; i < codes_.size(); ++i) e.push_back({testkit::NtxCharKey(codes_[i], 13), uint32_t(i + 1)});
    testkit::NtxOptions o;
    o.key_expr = "KOD13";
    o.key_size = 13;
    o.max_keys_per_page = 2;
    o.extended_locks = extended;
    o.version = version;
    return testkit::NtxBytes(e, o);
  }
  std::vector<std::string> codes_;
};

TEST_F(StationsTest, ASecondProcessSeesTheRecordAndFileLockBytes) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended layout" : "default layout");
    codes_.clear();
    WriteTable(6);
    testkit::WriteFileBytes(Path("as.ntx"), IndexBytes(extended, 1));
    const uint64_t base = extended ? 4000000000u : 1000000000u;
    const uint64_t file_end = extended ? 4294967295u : 2000000000u;
    Table& t = Open("as");
    ASSERT_TRUE(t.OrderListAdd("as"));
    t.GoTo(5);
    ASSERT_TRUE(t.LockRecord());
    EXPECT_EQ(FailedProbes({
                  [&] { return !FreeForOthers("as.dbf", base + 5, 1); },
                  [&] { return FreeForOthers("as.dbf", base + 4, 1); },
                  [&] { return FreeForOthers("as.dbf", base + 6, 1); },
                  [&] { return FreeForOthers("as.dbf", base, 1); },
              }),
              0);
    ASSERT_TRUE(t.LockFile());
    EXPECT_EQ(FailedProbes({
                  [&] { return !FreeForOthers("as.dbf", base + 1, 1); },
                  [&] { return !FreeForOthers("as.dbf", file_end, 1); },
                  [&] { return FreeForOthers("as.dbf", base, 1); },
                  [&] { return FreeForOthers("as.dbf", file_end + 1, 1); },
              }),
              0);
    t.Unlock();
    EXPECT_EQ(FailedProbes({[&] { return FreeForOthers("as.dbf", base + 1, file_end - base); }}), 0);
    wa().Close();
  }
}

TEST_F(StationsTest, ASecondProcessSeesTheIndexReadLockWhileAStepRuns) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended layout" : "default layout");
    codes_.clear();
    WriteTable(4);
    testkit::WriteFileBytes(Path("as.ntx"), IndexBytes(extended, 1));
    Table& t = Open("as");
    ASSERT_TRUE(t.OrderListAdd("as"));
    int probes = 0, failures = 0;
    env_.after_lock = [&](const LockCall& c) {
      if (c.name != "as.ntx" || c.offset >= l::kShareModeByte) return;
      ++probes;
      uint64_t writer_start = extended ? l::kIndexExtendedLockStart : l::kIndexDefaultLockByte;
      uint64_t writer_length = extended ? l::kIndexExtendedLockLength : 1;
      failures += FailedProbes({
                      [&] { return !FreeForOthers("as.ntx", c.offset, 1); },  // a writer must wait
                      [&] { return FreeForOthers("as.ntx", c.offset, 1, platform::LockKind::kShared); },
                      [&] { return !FreeForOthers("as.ntx", writer_start, writer_length); },
                      [&] { return extended ? (c.offset > writer_start && c.offset < writer_start + writer_length)
                                            : c.offset == 1000000000u; },
                  }) != 0;
    };
    EXPECT_EQ(Walk(t).size(), 4u);
    env_.after_lock = nullptr;
    EXPECT_EQ(probes, 5);
    EXPECT_EQ(failures, 0);
    // Between steps nothing is held.
    EXPECT_EQ(FailedProbes({[&] {
                return FreeForOthers("as.ntx", extended ? l::kIndexExtendedLockStart : l::kIndexDefaultLockByte,
                                     extended ? l::kIndexExtendedLockLength : 1);
              }}),
              0);
    wa().Close();
  }
}

TEST_F(StationsTest, RecordLocksAcrossProcesses) {
  WriteTable(6);
  Table& t = Open("as");
  t.GoTo(3);
  ASSERT_TRUE(t.LockRecord());
  testkit::ChildProcess other({kRecordLocker});
  ASSERT_EQ(other.ReadLine(), "turn");
  t.GoTo(4);
  EXPECT_FALSE(t.LockRecord()) << "held by the other station";
  EXPECT_TRUE(t.LockedRecords().empty()) << "a refused lock leaves none";
  other.Write("go\n");
  ASSERT_EQ(other.ReadLine(), "turn");
  EXPECT_TRUE(t.LockRecord()) << "locking 5 released 4";
  EXPECT_EQ(other.Wait(), 0);
}

TEST_F(StationsTest, AppendWhoseNewRecordIsLockedElsewhereFailsSilently) {
  WriteTable(3);
  Table& t = Open("as");
  // It holds the lock of the record an append would make next.
  testkit::OtherStation other({"open", "as.dbf", "shared", "lock", "1000000004", "1", "x", "hold"});
  ASSERT_TRUE(other.Holding());
  const std::string before = testkit::ReadFileBytes(Path("as.dbf"));
  EXPECT_FALSE(t.Append());
  EXPECT_TRUE(wa().net_error());
  EXPECT_TRUE(errors_.empty()) << "no message";
  EXPECT_EQ(testkit::ReadFileBytes(Path("as.dbf")), before) << "nothing written";
  EXPECT_EQ(t.RecCount(), 3u);
  // The header-and-append lock was waited for, and is free again.
  auto header_lock = std::find_if(env_.lock_calls.begin(), env_.lock_calls.end(),
                                  [](const LockCall& c) { return c.name == "as.dbf" && c.offset == 1000000000u; });
  ASSERT_NE(header_lock, env_.lock_calls.end());
  EXPECT_EQ(header_lock->wait, platform::LockWait::kWait);
  EXPECT_EQ(FailedProbes({[&] { return FreeForOthers("as.dbf", 1000000000, 1); }}), 0);
  EXPECT_EQ(other.Release(), 0);
  // Once the other station lets go, the append goes through.
  EXPECT_TRUE(t.Append());
  EXPECT_FALSE(wa().net_error());
  EXPECT_EQ(t.RecNo(), 4u);
}

TEST_F(StationsTest, ReplaceWithoutLockInASharedTableIsLockRequired) {
  WriteTable(2);
  Table& t = Open("as");
  t.FieldPut(1, core::Value("X"));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subcode, 1022);
  EXPECT_EQ(errors_[0].description, "Lock required");
  EXPECT_FALSE(errors_[0].can_retry || errors_[0].can_default);
  ASSERT_TRUE(t.LockRecord());
  t.FieldPut(1, core::Value("X"));
  t.Commit();
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(StationsTest, AnotherStationRewritesTheIndexBetweenTwoSteps) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended layout" : "default layout");
    codes_.clear();
    WriteTable(10);
    testkit::WriteFileBytes(Path("as.ntx"), IndexBytes(extended, 1));
    Table& t = Open("as");
    ASSERT_TRUE(t.OrderListAdd("as"));
    t.Skip();
    t.Skip();
    ASSERT_EQ(t.RecNo(), 3u);
    // The other station moves B to the end and E to the front, and rewrites
    // the whole index in place under the writer lock, bumping the version.
    codes_[1] = "Z";
    codes_[4] = "A2";
    testkit::WriteFileBytes(Path("rewritten.ntx"), IndexBytes(extended, 2));
    testkit::ChildProcess writer({kIndexRewriter, extended ? "1" : "0", Path("rewritten.ntx")});
    ASSERT_EQ(writer.Wait(), 0);
    std::vector<uint32_t> rest;
    for (t.Skip(); !t.Eof(); t.Skip()) rest.push_back(t.RecNo());
    EXPECT_EQ(rest, (std::vector<uint32_t>{4, 6, 7, 8, 9, 10, 2}));
    wa().Close();
  }
}

TEST_F(StationsTest, FilesHeldExclusivelyElsewhereFailSilently) {
  WriteTable(3);
  codes_ = {"C", "B", "A"};
  testkit::WriteFileBytes(Path("as.ntx"), IndexBytes(false, 1));
  for (const char* held : {"as.dbf", "as.ntx"}) {
    SCOPED_TRACE(held);
    errors_.clear();
    testkit::OtherStation holder({"open", held, "exclusive", "hold"});
    ASSERT_TRUE(holder.Holding());
    if (std::string(held) == "as.dbf") {
      EXPECT_FALSE(wa().Use("as", "", true));
      EXPECT_TRUE(wa().net_error());
    } else {
      Table& t = Open("as");
      EXPECT_FALSE(t.OrderListAdd("as"));
      EXPECT_TRUE(wa().net_error());
      EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2, 3})) << "record-number order";
      wa().Close();
    }
    EXPECT_TRUE(errors_.empty()) << "no message";
    EXPECT_EQ(holder.Release(), 0);
  }
}

}  // namespace
}  // namespace skelbo2::tables

int main(int argc, char** argv) {
  using namespace skelbo2::tables;
  if (argc > 1 && std::string(argv[1]) == kRecordLocker) return RecordLocker();
  if (argc > 3 && std::string(argv[1]) == kIndexRewriter) return IndexRewriter(std::string(argv[2]) == "1", argv[3]);
  return skelbo2::testkit::TestMain(argc, argv);
}
