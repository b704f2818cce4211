/*
 * Tests of the NTX writer pass entries through NtxBytes and read the result back with the separate
 * checker in ntx_tree_check.h. WalkNtx fails the test on any layout fault and returns the header
 * fields and the in-order (key, record number) pairs. Tests compare those pairs with Sorted, an
 * expected order computed apart from the writer. ShuffledCharEntries supplies keys with
 * duplicates, in a shuffled order, so that the writer's own sorting and its record-number
 * tie-break are exercised. The key helpers are checked byte for byte, and through the order they
 * give in a built index.
 */
#include "testkit/ntx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "testkit/ntx_tree_check.h"

namespace skelbo2::testkit {
namespace {

using check::WalkNtx;

// With i = 0..5 the values are 0, 1, 0, 7, 8, 7, giving keys "K100000", "K100001", "K100000" and
// so on. Record numbers follow the creation order. The seed fixes the shuffle, so a failing case
// repeats.
std::vector<NtxEntry> ShuffledCharEntries(int count, int key_size, uint32_t seed) {
  std::vector<NtxEntry> entries;
  for (int i = 0; i < count; ++i) {
    // Every third key repeats its neighbour, so equal keys are ordered by record number.
    const int value = (i / 3) * 7 + (i % 3 == 2 ? 0 : i % 3);
    entries.push_back({NtxCharKey("K" + std::to_string(100000 + value), key_size),
                       static_cast<uint32_t>(i + 1)});
  }
  std::mt19937 rng(seed);
  std::shuffle(entries.begin(), entries.end(), rng);
  return entries;
}

// The expected walk: ascending key under the checker's byte order, then ascending record number.
std::vector<std::pair<std::string, uint32_t>> Sorted(std::vector<NtxEntry> entries) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (auto& e : entries) out.emplace_back(e.key, e.recno);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return check::NtxTreeChecker::Less(a.first, b.first);
    return a.second < b.second;
  });
  return out;
}

TEST(NtxWriter, HeaderFields) {
  NtxOptions opt;
  opt.key_expr = "KOD13";
  opt.version = 513;
  // One key fits in one leaf, which is also the root: the first block after the header.
  const std::string file = NtxBytes({{NtxCharKey("2801234", 13), 1}}, opt);
  const auto w = WalkNtx(file);
  EXPECT_EQ(w.signature, 0x06u);
  EXPECT_EQ(w.version, 513u);
  EXPECT_EQ(w.root, 1024u);
  EXPECT_EQ(w.item_size, 21u);
  EXPECT_EQ(w.key_size, 13u);
  EXPECT_EQ(w.max_keys, 42u);  // (1024 - 2) / 23 = 44 items -> 43 keys -> even: 42
  EXPECT_EQ(w.half, 21u);
  EXPECT_EQ(w.key_expr, "KOD13");
  EXPECT_FALSE(w.unique);
  EXPECT_FALSE(w.descending);
  EXPECT_EQ(check::U16(file, 1024 + 2), 2u * 42 + 4);  // first item offset

  opt.extended_locks = true;
  opt.for_expr = "CENA2 > 0";
  opt.key_decimals = 2;
  const auto w2 = WalkNtx(NtxBytes({}, opt));
  // 0x06 with bit 0 for the FOR condition and 0x20 for the extended locks.
  EXPECT_EQ(w2.signature, 0x27u);
  EXPECT_EQ(w2.for_expr, "CENA2 > 0");
  EXPECT_EQ(w2.decimals, 2u);
}

TEST(NtxWriter, EmptyIndexIsOneEmptyLeaf) {
  const std::string file = NtxBytes({}, NtxOptions{.key_expr = "KOD13"});
  // The header plus one empty root leaf.
  ASSERT_EQ(file.size(), 2048u);
  const auto w = WalkNtx(file);
  EXPECT_EQ(w.depth, 1);
  EXPECT_TRUE(w.items.empty());
  EXPECT_EQ(check::U16(file, 1024), 0u);
}

// Trees of 1 to 4 levels: with 2 keys per page one level holds 2 keys, two
// levels 8, three 26, four 80.
TEST(NtxWriter, DeepTreesAreValidAndComplete) {
  struct Case { int count; int max_keys; int depth; };
  // With max 3 one level holds 3, two 15, three 63, so 50 needs 3 levels. With max 4: 4, 24, 124,
  // 624, so 300 needs 4. With max 0 and key size 10 the default is 50: 1022 / 20 = 51 items, 50
  // keys. Then 50 and 2600, so 5000 needs 3.
  for (const Case c : {Case{2, 2, 1}, Case{3, 2, 2}, Case{8, 2, 2}, Case{9, 2, 3}, Case{26, 2, 3},
                       Case{27, 2, 4}, Case{80, 2, 4}, Case{50, 3, 3}, Case{300, 4, 4},
                       Case{5000, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << c.count << " keys, max " << c.max_keys);
    // The seed is the count, so each case gets its own shuffle, yet it repeats run to run.
    const auto entries = ShuffledCharEntries(c.count, 10, static_cast<uint32_t>(c.count));
    NtxOptions opt{.key_expr = "KOD", .key_size = 10, .max_keys_per_page = c.max_keys};
    const auto w = WalkNtx(NtxBytes(entries, opt));
    EXPECT_EQ(w.depth, c.depth);
    // The same vector means no key is lost or repeated, and the order is right.
    EXPECT_EQ(w.items, Sorted(entries));  // every record once, in key order
  }
}

// Every count up to a few hundred, for small pages: the shapes where a
// bottom-up build most easily leaves an empty page or uneven leaves.
TEST(NtxWriter, EveryCountGivesAValidTree) {
  for (int max_keys : {2, 3, 4, 5, 8}) {
    for (int count = 0; count <= 260; ++count) {
      SCOPED_TRACE(testing::Message() << count << " keys, max " << max_keys);
      const auto entries = ShuffledCharEntries(count, 8, 7);
      const auto w = WalkNtx(NtxBytes(entries, {.key_expr = "K", .key_size = 8,
                                                .max_keys_per_page = max_keys}));
      // The ASSERT ends the test on a lost or extra key. HasFailure below catches the checker's
      // non-fatal failures, so only the first bad shape is reported.
      ASSERT_EQ(w.items.size(), static_cast<size_t>(count));
      if (HasFailure()) return;
    }
  }
}

TEST(NtxWriter, DescendingStoresKeysReversed) {
  const auto entries = ShuffledCharEntries(40, 8, 3);
  const auto w = WalkNtx(NtxBytes(entries, {.key_expr = "K", .key_size = 8,
                                            .max_keys_per_page = 4, .descending = true}));
  EXPECT_TRUE(w.descending);
  ASSERT_EQ(w.items.size(), 40u);
  // Keys differ only in their digits, so this shows that the larger key was stored first.
  EXPECT_GT(w.items.front().first, w.items.back().first);
}

TEST(NtxWriter, UniqueKeepsTheFirstRecordOfEqualKeys) {
  // After sorting: A3, A5, B2, B4. The unique step keeps the first of each run of equal keys,
  // which is the lowest record number.
  const std::vector<NtxEntry> entries = {{"B", 4}, {"A", 3}, {"B", 2}, {"A", 5}};
  const auto w = WalkNtx(NtxBytes(entries, {.key_expr = "K", .key_size = 1, .unique = true}));
  EXPECT_TRUE(w.unique);
  const std::vector<std::pair<std::string, uint32_t>> want = {{"A", 3}, {"B", 2}};
  EXPECT_EQ(w.items, want);
}

TEST(NtxWriter, RejectsWhatCannotBeWritten) {
  // A 5-byte key against key size 13.
  EXPECT_THROW(NtxBytes({{"short", 1}}, {.key_expr = "K", .key_size = 13}), std::invalid_argument);
  // Fewer than 2 keys per page.
  EXPECT_THROW(NtxBytes({}, {.key_expr = "K", .max_keys_per_page = 1}), std::invalid_argument);
  EXPECT_THROW(NtxBytes({}, {.key_expr = "K", .max_keys_per_page = 44}), std::invalid_argument);  // 43 fit
  // A 256-byte field cannot hold 256 characters plus the terminating zero.
  EXPECT_THROW(NtxBytes({}, {.key_expr = std::string(256, 'X')}), std::invalid_argument);
}

TEST(NtxKeys, NumericKeyBytes) {
  struct Case { double value; int size, decimals; const char* key; };
  // Trace for -1.5, width 6, 1 decimal: "  -1.5" becomes "0001.5", then 92 - digit turns '0' into
  // ',' and '1' into '+'. The '.' is kept: ",,,+.'". 123456 needs 6 characters in a width of 5, so
  // it becomes asterisks.
  for (const Case c : {Case{5, 5, 0, "00005"}, Case{12.5, 6, 1, "0012.5"},
                       Case{12.345, 6, 2, "012.35"},     // a half held just below in binary
                       Case{-5, 5, 0, ",,,,'"},          // "000-5" -> minus to 0 -> 92 - digit
                       Case{-10, 5, 0, ",,,+,"}, Case{-1.5, 6, 1, ",,,+.'"},
                       Case{123456, 5, 0, "*****"}}) {
    EXPECT_EQ(NtxNumKey(c.value, c.size, c.decimals), c.key) << c.value;
  }
}

// 92 - c maps '0'..'9' to bytes 44 down to 35, all below '0'. So negatives sort before positives,
// and larger magnitudes come first. -100 gives ",,+,,.,," and -5 gives ",,,,'.,,": the '+' comes
// before ',', so -100 sorts first.
TEST(NtxKeys, NumericIndexPutsNegativesFirstLargerMagnitudesFirst) {
  const std::vector<double> values = {3, -100, 0, -5.5, 250.25, -0.5, 7.25, -5, 0.5, -99.99};
  std::vector<NtxEntry> entries;
  for (size_t i = 0; i < values.size(); ++i)
    entries.push_back({NtxNumKey(values[i], 8, 2), static_cast<uint32_t>(i + 1)});
  const auto w = WalkNtx(NtxBytes(entries, {.key_expr = "CENA2", .key_size = 8,
                                            .key_decimals = 2, .max_keys_per_page = 2}));
  ASSERT_EQ(w.items.size(), values.size());
  std::vector<double> walked;
  // Record numbers are 1-based positions in values, so the walk maps back to the numbers.
  for (const auto& [key, recno] : w.items) walked.push_back(values[recno - 1]);
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
}

TEST(NtxKeys, CharDateAndLogicalKeys) {
  // Seven characters padded with six blanks to 13; fourteen cut to 13.
  EXPECT_EQ(NtxCharKey("2801234", 13), "2801234      ");
  EXPECT_EQ(NtxCharKey("12345678901234", 13), "1234567890123");
  EXPECT_EQ(NtxDateKey("20260105"), "20260105");
  EXPECT_EQ(NtxLogicalKey(true), "T");
}

}  // namespace
}  // namespace skelbo2::testkit
