/*
 * Tests the NTX walk end to end through a table work area, using data and index files built by the
 * testkit writers. NtxTest writes as.dbf with one record per code and an index keyed on KOD13.
 * Each test then compares the record numbers the walk produces with the order of the keys. Other
 * tests cover the lock calls the fake environment records, indexes rewritten between steps, and
 * damaged files that must end the walk with a corruption error.
 */
#include "tables/ntx_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "tables/bytes.h"
#include "tables/table_errors.h"
#include "tables/table_test_util.h"
#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::tables {
namespace {

using core::Value;
using testing::LockCall;
using testing::TablesTest;

// Every table in these tests uses this field list; KOD13 is the 13-byte key of the default index.
const std::vector<testkit::DbfField> kFields = {{"KOD13", 'C', 13}, {"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}};

class NtxTest : public TablesTest {
 protected:
  // as.dbf with one record per code (recno = position + 1).
  void WriteTable(const std::vector<std::string>& codes, const std::vector<uint32_t>& deleted = {}) {
    // Record numbers start at 1, so record i + 1 is deleted when i + 1 appears in deleted.
    std::vector<testkit::DbfRow> rows;
    for (size_t i = 0; i < codes.size(); ++i) {
      bool del = std::find(deleted.begin(), deleted.end(), i + 1) != deleted.end();
      rows.push_back({{codes[i], "nazwa " + codes[i], "1.00"}, del});
    }
    testkit::WriteDbf(Path("as.dbf"), kFields, rows);
    codes_ = codes;
  }
  // Index entries pair each code, padded to the 13-byte key, with its record number. They always
  // follow the codes_ of the last WriteTable.
  std::vector<testkit::NtxEntry> Entries() const {
    std::vector<testkit::NtxEntry> e;
    for (size_t i = 0; i < codes_.size(); ++i) {
      e.push_back({testkit::NtxCharKey(codes_[i], 13), static_cast<uint32_t>(i + 1)});
    }
    return e;
  }
  // max_keys 0 is passed on unchanged to the test writer; other values force small pages and
  // therefore deep trees.
  testkit::NtxOptions Options(int max_keys = 0) const {
    testkit::NtxOptions o;
    o.key_expr = "KOD13";
    o.key_size = 13;
    o.max_keys_per_page = max_keys;
    return o;
  }
  void WriteIndex(const testkit::NtxOptions& o) { testkit::WriteNtx(Path("as.ntx"), Entries(), o); }
  // Record numbers in the order of their codes (then record number).
  std::vector<uint32_t> SortedOrder() const {
    std::vector<uint32_t> order(codes_.size());
    std::iota(order.begin(), order.end(), 1u);
    // The sort is stable, so equal codes keep record order; this matches the order the index gives
    // equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return codes_[a - 1] < codes_[b - 1]; });
    return order;
  }
  Table& OpenIndexed(bool shared = true) {
    Table& t = Open("as", shared);
    EXPECT_TRUE(t.OrderListAdd("as"));
    return t;
  }
  std::vector<LockCall> IndexLocks() const {
    std::vector<LockCall> out;
    for (const auto& c : env_.lock_calls) {
      // Keeps only the lock calls on the index file with offsets below 2^62.
      if (c.name == "as.ntx" && c.offset < (uint64_t{1} << 62)) out.push_back(c);
    }
    return out;
  }

  std::vector<std::string> codes_;
};

// Codes are "28" followed by 10000 + 7i, always five digits for n up to 700, so text order equals
// numeric order and no code repeats. The fixed seed makes each shuffle repeatable.
std::vector<std::string> ShuffledCodes(int n, uint32_t seed) {
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) codes.push_back("28" + std::to_string(10000 + i * 7));
  std::shuffle(codes.begin(), codes.end(), std::mt19937(seed));
  return codes;
}

TEST_F(NtxTest, WalksMultiLevelTreesInKeyOrderReadingEachPageOnce) {
  for (int max_keys : {2, 4, 0}) {
    SCOPED_TRACE(max_keys);
    WriteTable(ShuffledCodes(700, 5));
    WriteIndex(Options(max_keys));
    Table& t = OpenIndexed();
    EXPECT_EQ(Walk(t), SortedOrder());
    // Every block after block 0 is a page. A page_reads equal to that count means the walk read
    // each page exactly once, and a capacity of 32 shows the cache never grew.
    uint64_t pages = testkit::ReadFileBytes(Path("as.ntx")).size() / kNtxPageSize - 1;
    EXPECT_EQ(t.controlling_order()->page_reads(), pages) << "every page read once in a walk";
    EXPECT_EQ(t.controlling_order()->cache_capacity(), 32u);
    wa().Close();
  }
}

// Records B, C, A in key order give 3, 1, 2. A deleted record 1 drops out of the walk, while its
// key still stays in the index.
TEST_F(NtxTest, KeyOrderOtherThanRecordOrderAndDeletedRecords) {
  WriteTable({"B", "C", "A"});
  WriteIndex(Options());
  EXPECT_EQ(Walk(OpenIndexed()), (std::vector<uint32_t>{3, 1, 2}));
  wa().Close();
  WriteTable({"B", "C", "A"}, {1});
  EXPECT_EQ(Walk(OpenIndexed()), (std::vector<uint32_t>{3, 2}));
  wa().Close();
  // With record 3 deleted, the first key A points at a deleted record, so opening lands on B,
  // record 1.
  WriteTable({"B", "C", "A"}, {3});
  Table& t = OpenIndexed();
  EXPECT_EQ(t.RecNo(), 1u) << "the first key's record is deleted: on to the next";
}

// Forty equal keys with two per page spread over many pages, and must still come back as records 1
// to 40.
TEST_F(NtxTest, EqualKeysComeInRecordOrderAcrossPages) {
  WriteTable(std::vector<std::string>(40, "SAME"));
  WriteIndex(Options(2));
  std::vector<uint32_t> want(40);
  std::iota(want.begin(), want.end(), 1u);
  EXPECT_EQ(Walk(OpenIndexed()), want);
}

TEST_F(NtxTest, EmptyIndexPutsTheAreaAtTheEnd) {
  WriteTable({"A", "B"});
  testkit::WriteNtx(Path("as.ntx"), {}, Options());
  Table& t = OpenIndexed();
  EXPECT_TRUE(t.Eof());
  // With two records, the end position is record 3, one past the last.
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_TRUE(Walk(t).empty());
}

// Key C points at record 99; the walk stops there, so D, record 3, is never reached.
TEST_F(NtxTest, ARecordNumberBeyondTheTableEndsTheWalk) {
  WriteTable({"A", "B", "D"});
  auto e = Entries();
  e.push_back({testkit::NtxCharKey("C", 13), 99});
  testkit::WriteNtx(Path("as.ntx"), e, Options());
  EXPECT_EQ(Walk(OpenIndexed()), (std::vector<uint32_t>{1, 2}));
}

// A key whose record number is none of the table's ends the walk there, as
// the walk always ended, but the table knows the walk was cut: the records
// before it are not the whole table.
TEST_F(NtxTest, AKeyPointingAtNoRecordCutsTheWalk) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, uint32_t>> keys;
    std::vector<uint32_t> deleted;
    std::vector<uint32_t> walk;
    bool cut;
  };
  // Each case gives the keys in index order with their record numbers, the deleted records, the
  // expected walk, and whether the table must mark the walk as cut. Example: in "after a deleted
  // record", B is deleted, so the walk gives only 1 before C's record number 0 cuts it.
  const Case cases[] = {
      {"sound", {{"A", 1}, {"B", 2}, {"D", 3}}, {}, {1, 2, 3}, false},
      {"empty index", {}, {}, {}, false},
      {"last record deleted", {{"A", 1}, {"B", 2}, {"D", 3}}, {3}, {1, 2}, false},
      {"record beyond the table", {{"A", 1}, {"B", 2}, {"C", 99}, {"D", 3}}, {}, {1, 2}, true},
      {"record number 0", {{"A", 1}, {"B", 2}, {"C", 0}, {"D", 3}}, {}, {1, 2}, true},
      {"the first key", {{"0", 4}, {"A", 1}, {"B", 2}, {"D", 3}}, {}, {}, true},
      {"the last key", {{"A", 1}, {"B", 2}, {"D", 3}, {"E", 4}}, {}, {1, 2, 3}, true},
      {"after a deleted record", {{"A", 1}, {"B", 2}, {"C", 0}, {"D", 3}}, {2}, {1}, true},
  };
  for (const Case& c : cases) {
    WriteTable({"A", "B", "D"}, c.deleted);
    std::vector<testkit::NtxEntry> entries;
    for (const auto& [key, recno] : c.keys) entries.push_back({testkit::NtxCharKey(key, 13), recno});
    testkit::WriteNtx(Path("as.ntx"), entries, Options(2));
    Table& t = OpenIndexed();
    EXPECT_EQ(Walk(t), c.walk) << c.what;
    EXPECT_TRUE(t.Eof()) << c.what;
    EXPECT_EQ(t.walk_cut(), c.cut) << c.what;
    // A record number the table does not have is not reported as an error; only the cut flag
    // records it.
    EXPECT_TRUE(errors_.empty()) << c.what;
    wa().Close();
  }
}

// The next walk from the top starts uncut; a key that pointed beyond the
// table points at a record once another station has appended it.
TEST_F(NtxTest, ACutWalkIsForgottenByTheNextWalk) {
  WriteTable({"A", "B"});
  std::vector<testkit::NtxEntry> e = Entries();
  e.push_back({testkit::NtxCharKey("C", 13), 3});
  testkit::WriteNtx(Path("as.ntx"), e, Options());
  Table& t = OpenIndexed();
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(t.walk_cut());
  // Rewriting the table appends record 3, so the same key C now reaches an existing record.
  WriteTable({"A", "B", "C"});
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FALSE(t.walk_cut());
}

TEST_F(NtxTest, DescendingIndex) {
  WriteTable(ShuffledCodes(60, 2));
  auto o = Options(4);
  o.descending = true;
  WriteIndex(o);
  auto want = SortedOrder();
  std::reverse(want.begin(), want.end());
  Table& t = OpenIndexed();
  EXPECT_EQ(Walk(t), want);
  // Skip from the eleventh record must re-find its key in the reversed order and reach the
  // twelfth.
  t.GoTo(want[10]);
  t.Skip();
  EXPECT_EQ(t.RecNo(), want[11]) << "re-found by its key in a descending index";
}

TEST_F(NtxTest, ReadLockAroundEveryStep) {
  WriteTable({"A", "B", "C"});
  WriteIndex(Options());
  env_.lock_calls.clear();
  env_.counts = {};
  Table& t = OpenIndexed();
  EXPECT_EQ(Walk(t).size(), 3u);
  auto locks = IndexLocks();
  ASSERT_EQ(locks.size(), 1u + 1u + 3u) << "open's first key, the walk's first key, three steps";
  for (const auto& c : locks) {
    // In the default layout every index lock is the single shared byte, taken waiting.
    EXPECT_EQ(c.offset, 1000000000u);
    EXPECT_EQ(c.length, 1u);
    EXPECT_EQ(c.kind, platform::LockKind::kShared);
    EXPECT_EQ(c.wait, platform::LockWait::kWait);
  }
  EXPECT_EQ(t.layout(), LockLayout::Default());
}

TEST_F(NtxTest, ExtendedLockFlagSwitchesTheLayout) {
  WriteTable({"A", "B", "C", "D", "E"});
  auto o = Options();
  o.extended_locks = true;
  WriteIndex(o);
  Table& t = OpenIndexed();
  EXPECT_EQ(t.layout(), LockLayout::Extended());
  EXPECT_EQ(Walk(t).size(), 5u);
  std::set<uint64_t> bytes;
  for (const auto& c : IndexLocks()) {
    EXPECT_GE(c.offset, 4294901760u);
    EXPECT_LE(c.offset, 4294967295u);
    EXPECT_EQ(c.length, 1u);
    bytes.insert(c.offset);
  }
  // Across the steps of this walk, at least two different bytes were drawn.
  EXPECT_GT(bytes.size(), 1u) << "the reader's byte is drawn at random";
  t.GoTo(5);
  ASSERT_TRUE(t.LockRecord());
  // A record lock is at the extended layout's record base plus the record number, here 5.
  EXPECT_EQ(env_.lock_calls.back().offset, 4000000005u);
  ASSERT_TRUE(t.LockFile());
  EXPECT_EQ(env_.lock_calls.back().offset, 4000000001u);
  EXPECT_EQ(env_.lock_calls.back().length, 294967295u);
}

TEST_F(NtxTest, ExclusiveTablesTakeNoIndexLocks) {
  WriteTable({"A", "B"});
  WriteIndex(Options());
  Table& t = OpenIndexed(/*shared=*/false);
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(IndexLocks().empty());
}

TEST_F(NtxTest, AChangedIndexIsSearchedAgainAndTheWalkGoesOnAfterItsRecord) {
  // Keys A..J on records 1..10, a small page size so that the tree is deep.
  WriteTable({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
  // Two keys per page make the tree several levels deep for ten keys.
  WriteIndex(Options(2));
  Table& t = OpenIndexed();
  t.Skip();
  t.Skip();
  ASSERT_EQ(t.RecNo(), 3u);
  // Another station renames B to Z and E to A2, and rewrites the whole tree.
  codes_[1] = "Z";
  codes_[4] = "A2";
  auto o = Options(2);
  o.version = 2;
  // The new version number makes CheckHeader drop the cached pages and path at the next step.
  WriteIndex(o);
  std::vector<uint32_t> rest;
  for (t.Skip(); !t.Eof(); t.Skip()) rest.push_back(t.RecNo());
  // Skip re-finds C for record 3 in the new tree and continues D (4), F to J (6 to 10), then Z
  // (2). E became A2, which sorts before C, so it does not come again.
  EXPECT_EQ(rest, (std::vector<uint32_t>{4, 6, 7, 8, 9, 10, 2}));
}

TEST_F(NtxTest, AMovedRecordIsReFoundByItsComputedKey) {
  WriteTable({"A", "B", "C", "D", "E"});
  WriteIndex(Options(2));
  Table& t = OpenIndexed();
  t.Skip();
  ASSERT_EQ(t.RecNo(), 2u);
  std::string name = t.FieldGet(2).text();
  // Record 2 gets the code "D2" in the table and in the index.
  testkit::PatchFile(Path("as.dbf"), testkit::DbfRecordOffset(kFields, 2) + 1, testkit::NtxCharKey("D2", 13));
  codes_[1] = "D2";
  auto o = Options(2);
  o.version = 7;
  WriteIndex(o);
  // The remembered key B is gone, and so is the key from the old buffer; only the reread record
  // gives D2, which is found.
  t.Skip();
  EXPECT_EQ(t.RecNo(), 5u) << "after D2 comes E";
  // GoTo then skip: the position comes from the record's key.
  t.GoTo(1);
  t.Skip();
  EXPECT_EQ(t.RecNo(), 3u);
}

TEST_F(NtxTest, ExpressionKeys) {
  WriteTable({"x", "b", "A", "c"});
  std::vector<testkit::NtxEntry> e;
  for (size_t i = 0; i < codes_.size(); ++i) {
    // Keys are UPPER(NAZWA) padded to 20 bytes, so "nazwa A", "b", "c", "x" sort as records 3, 2,
    // 4, 1 regardless of case.
    e.push_back({testkit::NtxCharKey(UpperCp852("nazwa " + codes_[i]), 20), static_cast<uint32_t>(i + 1)});
  }
  testkit::NtxOptions o;
  o.key_expr = "UPPER(NAZWA)";
  o.key_size = 20;
  testkit::WriteNtx(Path("as.ntx"), e, o);
  Table& t = OpenIndexed();
  EXPECT_EQ(t.controlling_order()->key_kind(), core::ValueKind::kText);
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{3, 2, 4, 1}));
  t.GoTo(2);
  t.Skip();
  EXPECT_EQ(t.RecNo(), 4u);
}

TEST_F(NtxTest, MissingOrHeldIndexLeavesRecordOrder) {
  WriteTable({"B", "A"});
  // Retry repeats the failing open and produces a second error; Default then gives up.
  answers_ = {core::ErrorAnswer::kRetry, core::ErrorAnswer::kDefault};
  Table& t = Open("as");
  EXPECT_FALSE(t.OrderListAdd("22\\NOSUCH"));
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kIndexOpen));
  EXPECT_EQ(errors_[0].description, "Open error");
  // The name in the error is the opened file name, lowercased and with .ntx added.
  EXPECT_EQ(errors_[0].file_name, "22\\nosuch.ntx");
  // The folder is missing too: Windows says so (3), POSIX only that the file is (2).
  EXPECT_TRUE(errors_[0].os_code == 2 || errors_[0].os_code == 3) << errors_[0].os_code;
  EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);
  // The failed index is not added, and the table stays in record order.
  EXPECT_EQ(t.order_count(), 0u);
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2}));
}

TEST_F(NtxTest, CorruptHeadersAreReported) {
  WriteTable({"B", "A"});
  std::string good = testkit::NtxBytes(Entries(), Options());
  auto patched = [&](size_t at, std::string b) {
    std::string s = good;
    s.replace(at, b.size(), b);
    return s;
  };
  // Each case damages one header field of an otherwise sound index; every one must give a single
  // corruption error that offers neither retry nor default.
  const std::pair<const char*, std::string> cases[] = {
      {"short block 0", good.substr(0, 600)},
      {"signature 64", patched(0, std::string("\x40\x00", 2))},
      {"unprintable expression", patched(22, std::string("\x1F", 1))},
      {"empty expression", patched(22, std::string("\0", 1))},
      {"unknown field", patched(22, std::string("NOPE\0", 5))},
      {"a function we do not run", patched(22, std::string("RUN('x')\0", 9))},
      {"key size 0", patched(14, std::string("\0\0", 2))},
      {"max keys too large", patched(18, std::string("\xFF\x7F", 2))},
      {"root at 0", patched(4, std::string(4, '\0'))},
  };
  for (const auto& [what, bytes] : cases) {
    errors_.clear();
    testkit::WriteFileBytes(Path("as.ntx"), bytes);
    Table& t = Open("as");
    EXPECT_FALSE(t.OrderListAdd("as")) << what;
    ASSERT_EQ(errors_.size(), 1u) << what;
    EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kCorruption)) << what;
    EXPECT_FALSE(errors_[0].can_retry || errors_[0].can_default) << what;
    EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2})) << what;
    wa().Close();
  }
}

TEST_F(NtxTest, CorruptPagesEndTheWalkNeverCrash) {
  WriteTable(ShuffledCodes(50, 3));
  std::string good = testkit::NtxBytes(Entries(), Options(4));
  const uint32_t root = bytes::Le32(good.data() + 4);
  auto patched = [&](size_t at, std::string b) {
    std::string s = good;
    s.replace(at, b.size(), b);
    return s;
  };
  // Setting the root's item 0 child to the root itself makes Descend meet the root again while it
  // is still on the path.
  std::string self_loop = good;  // the root's first child is the root itself
  bytes::PutLe32(self_loop.data() + root + bytes::Le16(good.data() + root + 2), root);
  const std::pair<const char*, std::string> cases[] = {
      {"key count above the maximum", patched(root, std::string("\x09\x00", 2))},
      {"item offset beyond the page", patched(root + 2, std::string("\xFF\x03", 2))},
      {"child not on a page boundary", patched(root + bytes::Le16(good.data() + root + 2), "\x01\x02\x00\x00")},
      {"child beyond the end of the file", patched(root + bytes::Le16(good.data() + root + 2), std::string("\x00\x00\x10\x00", 4))},
      {"pages pointing back at their parent", self_loop},
      {"truncated file", good.substr(0, good.size() - 1000)},
  };
  for (const auto& [what, bytes] : cases) {
    errors_.clear();
    testkit::WriteFileBytes(Path("as.ntx"), bytes);
    Table& t = Open("as");
    t.OrderListAdd("as");
    // A limit of 1000 steps stops a walk that would otherwise loop, so the check fails instead of
    // hanging.
    auto seen = Walk(t, 1000);
    EXPECT_LT(seen.size(), 1000u) << what;
    ASSERT_FALSE(errors_.empty()) << what;
    EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kCorruption)) << what;
    EXPECT_TRUE(t.Eof()) << what;
    wa().Close();
  }
}

// A tree whose pages are entered twice (a later child pointing back up, two
// items pointing at one page) would give the same records again and again:
// the walk reports the damage instead and never gives a record twice.
TEST_F(NtxTest, APageEnteredTwiceIsCorruptionNotARepeatedWalk) {
  WriteTable(ShuffledCodes(50, 5));
  const std::string good = testkit::NtxBytes(Entries(), Options(4));
  const uint32_t root = bytes::Le32(good.data() + 4);
  auto item = [&](int i) { return root + bytes::Le16(good.data() + root + 2 + 2 * i); };
  ASSERT_NE(bytes::Le32(good.data() + item(1)), 0u) << "the root must have children";
  // In back_up, item 2's child is the root, which is still on the path when the walk enters it. In
  // two_parents, the first child is entered a second time after it was left.
  std::string back_up = good;  // the root's third child is the root itself
  bytes::PutLe32(back_up.data() + item(2), root);
  std::string two_parents = good;  // the root's second item points at its first child
  bytes::PutLe32(two_parents.data() + item(1), bytes::Le32(good.data() + item(0)));
  for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"child pointing back up", back_up},
                                    {"page with two parents", two_parents}}) {
    errors_.clear();
    testkit::WriteFileBytes(Path("as.ntx"), bytes);
    Table& t = Open("as");
    t.OrderListAdd("as");
    const std::vector<uint32_t> seen = Walk(t, 1000);
    // A set the same size as the walk means no record number was given twice before the damage was
    // reported.
    EXPECT_EQ(std::set<uint32_t>(seen.begin(), seen.end()).size(), seen.size()) << what;
    ASSERT_FALSE(errors_.empty()) << what;
    EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kCorruption)) << what;
    EXPECT_TRUE(t.Eof()) << what;
    wa().Close();
  }
}

TEST_F(NtxTest, NumericAndDateKeys) {
  testkit::WriteDbf(Path("num.dbf"), {{"CENA2", 'N', 8, 2}, {"DATA", 'D', 8}},
                    {{{"5.00", "20260101"}}, {{"-12.50", "20250101"}}, {{"-3.00", "20270101"}}, {{"0.00", "20240101"}}});
  // Numeric keys sort as -12.5, -3, 0 and 5, that is records 2, 3, 4, 1.
  std::vector<testkit::NtxEntry> e = {{testkit::NtxNumKey(5, 8, 2), 1}, {testkit::NtxNumKey(-12.5, 8, 2), 2},
                                      {testkit::NtxNumKey(-3, 8, 2), 3}, {testkit::NtxNumKey(0, 8, 2), 4}};
  testkit::NtxOptions o;
  o.key_expr = "CENA2";
  o.key_size = 8;
  o.key_decimals = 2;
  o.max_keys_per_page = 2;
  testkit::WriteNtx(Path("num.ntx"), e, o);
  Table& t = Open("num");
  ASSERT_TRUE(t.OrderListAdd("num"));
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{2, 3, 4, 1}));
  t.GoTo(3);
  t.Skip();
  // The key computed from record 3's CENA2 must match the stored numeric key for the step to go on
  // to record 4.
  EXPECT_EQ(t.RecNo(), 4u) << "a numeric key computed from the record";

  std::vector<testkit::NtxEntry> d = {{testkit::NtxDateKey("20260101"), 1}, {testkit::NtxDateKey("20250101"), 2},
                                      {testkit::NtxDateKey("20270101"), 3}, {testkit::NtxDateKey("20240101"), 4}};
  // The date index is built with the same options object; only the expression and decimals change,
  // and the key size stays 8.
  o.key_expr = "DTOS(DATA)";
  o.key_decimals = 0;
  testkit::WriteNtx(Path("dat.ntx"), d, o);
  t.OrderListClear();
  ASSERT_TRUE(t.OrderListAdd("dat"));
  // In date order the records come 4, 2, 1, 3, so Skip from record 2 reaches record 1.
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{4, 2, 1, 3}));
  t.GoTo(2);
  t.Skip();
  EXPECT_EQ(t.RecNo(), 1u);
}

}  // namespace
}  // namespace skelbo2::tables
