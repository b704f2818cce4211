/*
 * Exercises Table through the TablesTest fixture, which writes DBF files with testkit, opens them,
 * and records through env_ the writes, syncs and lock calls made, letting some of them fail on
 * demand. Raised errors collect in errors_, and answers_ supplies the handler's replies in order.
 * Most tests write as.dbf with the five fields below, open it, act on it, then compare the file's
 * bytes or the raised records against expected values, including the exact lock offsets and the
 * catalogue rows.
 */
#include "tables/table.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/date_format.h"
#include "core/error_log.h"
#include "tables/table_errors.h"
#include "tables/table_test_util.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::tables {
namespace {

using core::Value;
using testing::TablesTest;

// Each record is 53 bytes: one deletion byte plus 13 + 20 + 10 + 8 + 1. Offsets such as 34 (the
// start of CENA2) follow from these widths.
const std::vector<testkit::DbfField> kFields = {
    {"KOD13", 'C', 13}, {"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}, {"DATA", 'D', 8}, {"AKT", 'L', 1}};

// The price is formatted with two decimals to fit the N(10,2) field; every row carries the same
// date and a true logical value.
testkit::DbfRow Row(const std::string& code, double amount = 1, bool deleted = false) {
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", amount);
  return {{code, "Nazwa " + code, price, "20260102", "T"}, deleted};
}

class TableTest : public TablesTest {
 protected:
  void WriteAs(const std::vector<testkit::DbfRow>& rows, const testkit::DbfOptions& o = {}) {
    testkit::WriteDbf(Path("as.dbf"), kFields, rows, o);
  }
  std::string Bytes() { return testkit::ReadFileBytes(Path("as.dbf")); }
};

TEST_F(TableTest, OpensAndReadsFieldsAndBlankValuesAtTheEnd) {
  WriteAs({Row("111", 12.35), Row("222", -3)});
  Table& t = Open(" AS ");  // blanks and case do not matter
  EXPECT_EQ(t.name(), "as.dbf");
  EXPECT_EQ(t.alias(), "AS");
  EXPECT_FALSE(wa().net_error());
  EXPECT_EQ(t.RecNo(), 1u);
  // The name is matched after folding to upper case with the trailing blank ignored, and the
  // character value comes back padded to its width of 13.
  EXPECT_EQ(t.FieldGet(t.FieldPos("kod13 ")), Value("111          "));
  EXPECT_EQ(t.FieldGet(t.FieldPos("CENA2")), Value::Num(12.35, 10, 2));
  EXPECT_EQ(t.FieldGet(t.FieldPos("DATA")), Value(core::Date::FromYmd(2026, 1, 2)));
  EXPECT_EQ(t.FieldGet(t.FieldPos("AKT")), Value(true));
  EXPECT_EQ(t.FieldPos("NOSUCH"), 0);
  EXPECT_TRUE(t.FieldGet(0).is_nil());
  t.Skip();
  t.Skip();
  EXPECT_TRUE(t.Eof());
  // At the end position RecNo is the count plus one (3 for two records), and every field reads as
  // its type's blank value.
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_EQ(t.FieldGet(1), Value(std::string(13, ' ')));
  EXPECT_EQ(t.FieldGet(3), Value::Num(0, 10, 2));
  EXPECT_EQ(t.FieldGet(4), Value(core::Date()));
  EXPECT_EQ(t.FieldGet(5), Value(false));
}

TEST_F(TableTest, RecordCountComesFromTheFileSize) {
  for (uint32_t stored : {0u, 1u, 50u}) {
    testkit::DbfOptions o;
    // The stored header count is deliberately wrong in two of the three cases: the count must come
    // from the file size, header length plus 3 × 53 bytes, whatever the header says.
    o.header_record_count = stored;
    WriteAs({Row("1"), Row("2"), Row("3")}, o);
    Table& t = Open("as");
    EXPECT_EQ(t.RecCount(), 3u) << stored;
    EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2, 3}));
    wa().Close();
  }
}

TEST_F(TableTest, RecordsAppendedByAnotherStationBecomeVisibleInASharedTable) {
  // Each move that must count again: to a record beyond the known count, back
  // from the end position to the last record, and asking for the count.
  const std::pair<const char*, std::function<uint32_t(Table&)>> moves[] = {
      {"go to a record beyond the count", [](Table& t) { t.GoTo(3); return t.RecNo(); }},
      {"step back from the end to the last record", [](Table& t) { t.Skip(-1); return t.RecNo(); }},
      {"ask for the count", [](Table& t) { return t.RecCount(); }},
  };
  for (const auto& [what, move] : moves) {
    WriteAs({Row("1"), Row("2")});
    Table& t = Open("as");
    while (!t.Eof()) t.Skip();
    // Rewriting the file while the shared table is open stands in for another station's append;
    // the table still knows a count of 2 from when it opened.
    WriteAs({Row("1"), Row("2"), Row("3")});  // another station's append
    EXPECT_EQ(move(t), 3u) << what;
    wa().Close();
  }
}

TEST_F(TableTest, DeletedRecordsAreHidden) {
  WriteAs({Row("1", 1, true), Row("2", 1, true), Row("3"), Row("4", 1, true), Row("5")});
  Table& t = Open("as");
  EXPECT_EQ(t.RecNo(), 3u) << "opening goes to the first live record";
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{3, 5}));
  // With deleted records no longer hidden, the same walk visits all five records, including 1, 2
  // and 4.
  wa().set_hide_deleted(false);
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(TableTest, NoLiveRecordsMeansTheEndAndAReplaceThereIsIgnored) {
  WriteAs({Row("1", 1, true)});
  Table& t = Open("as", /*shared=*/false);
  EXPECT_TRUE(t.Eof());
  std::string before = Bytes();
  // The exclusive table needs no lock; at the end position FieldPut stores nothing and raises
  // nothing, so the file keeps every byte.
  t.FieldPut(1, Value("X"));
  t.Commit();
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableTest, ReplaceWritesOneRecordAndLeavesTheHeaderAlone) {
  WriteAs({Row("1"), Row("2")}, {.year = 2001, .month = 2, .day = 3});
  std::string before = Bytes();
  Table& t = Open("as");
  t.GoTo(2);
  ASSERT_TRUE(t.LockRecord());
  // The counters are reset after the lock, so only what the replaces and the commit cause is
  // counted.
  env_.counts = {};
  t.FieldPut(1, Value("ABCDEFGHIJKLMNOP"));  // longer: cut
  t.FieldPut(2, Value("short"));             // shorter: padded
  t.FieldPut(3, Value::Num(7.5));
  t.Commit();
  EXPECT_EQ(env_.counts.writes, 1u) << "several replaces, one write";
  EXPECT_EQ(env_.counts.syncs, 1u);
  t.Commit();
  EXPECT_EQ(env_.counts.syncs, 1u) << "nothing written since: no flush";
  std::string after = Bytes();
  // The first 193 bytes are the 32-byte header, the five descriptors and the terminator; they
  // include the 2001-02-03 update date, which a replace must not rewrite.
  EXPECT_EQ(after.substr(0, 32 * 6 + 1), before.substr(0, 32 * 6 + 1)) << "header untouched";
  uint64_t rec2 = testkit::DbfRecordOffset(kFields, 2);
  // Record 2 reads as a blank deletion byte, the 16 letters cut to 13, "short" padded to 20, and
  // 7.5 right-aligned in width 10 with two decimals.
  EXPECT_EQ(after.substr(rec2, 1 + 13 + 20 + 10), " ABCDEFGHIJKLMshort                     7.50");
  EXPECT_EQ(after.substr(testkit::DbfRecordOffset(kFields, 1), 45),
            before.substr(testkit::DbfRecordOffset(kFields, 1), 45));
}

TEST_F(TableTest, WriteBackHappensBeforeMovesAndUnlock) {
  WriteAs({Row("1"), Row("2")});
  Table& t = Open("as", /*shared=*/false);
  t.FieldPut(1, Value("X1"));
  // The move writes the changed buffer back first, so record 1 already holds X1; X2 is written
  // back only by the close.
  t.Skip();
  EXPECT_EQ(Bytes().substr(testkit::DbfRecordOffset(kFields, 1) + 1, 2), "X1");
  t.FieldPut(1, Value("X2"));
  wa().Close();
  EXPECT_EQ(Bytes().substr(testkit::DbfRecordOffset(kFields, 2) + 1, 2), "X2");
}

TEST_F(TableTest, ReplaceErrors) {
  WriteAs({Row("1")});
  std::string before = Bytes();
  struct Case {
    bool shared, read_only, lock;
    Value value;
    int pos;
    int code;
  };
  // The third case shows that a read-only table raises Write not allowed rather than Lock
  // required, even when shared and unlocked. The last three cases put a number into a character
  // field, text into a numeric field and a logical into a date field.
  const Case cases[] = {
      {true, false, false, Value("X"), 1, TableSubcode(TableError::kLockRequired)},
      {false, true, false, Value("X"), 1, TableSubcode(TableError::kReadOnly)},
      {true, true, false, Value("X"), 1, TableSubcode(TableError::kReadOnly)},
      {false, false, false, Value::Num(1), 1, TableSubcode(TableError::kDataType)},
      {true, false, true, Value("1"), 3, TableSubcode(TableError::kDataType)},
      {false, false, false, Value(true), 4, TableSubcode(TableError::kDataType)},
  };
  for (const Case& c : cases) {
    errors_.clear();
    Table& t = Open("as", c.shared, c.read_only);
    if (c.lock) {
      ASSERT_TRUE(t.LockRecord());
    }
    t.FieldPut(c.pos, c.value);
    wa().Close();
    ASSERT_EQ(errors_.size(), 1u) << c.code;
    EXPECT_EQ(errors_[0].subsystem, "DBFNTX");
    EXPECT_EQ(errors_[0].subcode, c.code);
    EXPECT_EQ(errors_[0].file_name, "as.dbf");
    // No case writes anything: neither the replace nor the close reaches the file.
    EXPECT_EQ(Bytes(), before) << "nothing stored after " << c.code;
  }
  // errors_ still holds the last case's record, a data type error, which offers Default but not
  // Retry.
  EXPECT_EQ(errors_[0].description, "Data type error");
  EXPECT_TRUE(errors_[0].can_default);
  EXPECT_FALSE(errors_[0].can_retry);
}

TEST_F(TableTest, TooWideNumberLeavesAsterisks) {
  WriteAs({Row("1")});
  Table& t = Open("as", /*shared=*/false);
  t.FieldPut(3, Value::Num(123456789.0));
  wa().Close();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kDataWidth));
  EXPECT_EQ(errors_[0].description, "Data width error");
  // The error is raised, yet CENA2's 10 bytes, starting 34 bytes into the record, are written as
  // asterisks.
  EXPECT_EQ(Bytes().substr(testkit::DbfRecordOffset(kFields, 1) + 34, 10), "**********");
}

TEST_F(TableTest, OpenErrors) {
  // A missing file: Open error with DOS error 2, Quit/Retry/Default; Retry tries again.
  answers_ = {core::ErrorAnswer::kRetry, core::ErrorAnswer::kDefault};
  EXPECT_FALSE(wa().Use("22\\03\\MISSING", "", true));
  EXPECT_TRUE(wa().net_error());
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kTableOpen));
  EXPECT_EQ(errors_[0].gen_code, core::gen::kOpen);
  EXPECT_EQ(errors_[0].description, "Open error");
  // The name in the record is the program's name, folded and with ".dbf" added, never a host path.
  EXPECT_EQ(errors_[0].file_name, "22\\03\\missing.dbf");
  // The folders are missing too: Windows says so (3), POSIX only that the file is (2).
  EXPECT_TRUE(errors_[0].os_code == 2 || errors_[0].os_code == 3) << errors_[0].os_code;
  EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);

  // A later successful open clears the flag.
  WriteAs({Row("1")});
  EXPECT_TRUE(wa().Use("as", "", true));
  EXPECT_FALSE(wa().net_error());
}

TEST_F(TableTest, CorruptTablesAreReportedNeverCrash) {
  std::string good = testkit::DbfBytes(kFields, {Row("1"), Row("2")});
  auto patched = [&](size_t at, std::string b) {
    std::string s = good;
    s.replace(at, b.size(), b);
    return s;
  };
  std::string no_fields = good;
  // Byte 32 is where the first descriptor begins; a terminator there leaves the table with no
  // fields.
  no_fields[32] = kDescriptorTerminator;
  // The header length is stored little-endian in bytes 8 and 9, low byte first.
  auto header_length = [&](size_t length) {
    return patched(8, {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)});
  };
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"short header", good.substr(0, 20)},
      {"bad version", patched(0, "\x02")},
      {"descriptors cut", good.substr(0, 32 + 40)},
      {"bad type letter", patched(32 + 32 + 11, "X")},
      {"no fields", no_fields},
      {"header length below 64", patched(8, std::string("\x21\x00", 2))},
      {"header length 65535", header_length(0xFFFF)},
      {"header length one beyond the file", header_length(good.size() + 1)},
      {"header too short for its descriptors", header_length(32 + 3 * 32 + 2)},
      {"header ending where its terminator stands", header_length(32 + 32 * kFields.size())},
  };
  for (const auto& [what, bytes] : cases) {
    errors_.clear();
    testkit::WriteFileBytes(Path("bad.dbf"), bytes);
    EXPECT_FALSE(wa().Use("bad", "", true)) << what;
    EXPECT_TRUE(wa().net_error()) << what;
    ASSERT_EQ(errors_.size(), 1u) << what;
    EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kCorruption)) << what;
    EXPECT_EQ(errors_[0].description, "Corruption detected");
    // A corruption raised at open offers Retry and Default, and answering Default ends the open
    // with the flag set.
    EXPECT_TRUE(errors_[0].can_retry && errors_[0].can_default);
  }
}

// Header lengths other writers leave that are sound: the terminator alone
// after the descriptors, and a table without records whose file ends with
// its header.
TEST_F(TableTest, HeadersThatFitTheirFileOpen) {
  std::string terminator_only = testkit::DbfBytes(kFields, {Row("1", 2.5), Row("2", 3)});
  const size_t length = testkit::DbfHeaderLength(kFields.size()) - 1;
  // The table writer's header length is one more than the terminator needs; dropping that zero
  // byte and storing the smaller length (in byte 8 only, as it stays below 256) gives a header
  // that ends right after its terminator.
  terminator_only.erase(length, 1);  // the zero byte after the terminator
  terminator_only[8] = static_cast<char>(length);
  testkit::WriteFileBytes(Path("as.dbf"), terminator_only);
  Table& t = Open("as");
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2}));
  t.GoTo(2);
  EXPECT_EQ(t.FieldGet(3), Value::Num(3, 10, 2)) << "records read from the header length on";
  wa().Close();

  // With no records and no end-of-file byte, the file is exactly as long as its header, and that
  // must open as an empty table.
  WriteAs({}, {.eof_marker = false});
  ASSERT_EQ(Bytes().size(), testkit::DbfHeaderLength(kFields.size()));
  Table& empty = Open("as");
  EXPECT_EQ(empty.RecCount(), 0u);
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableTest, ARecordCutShortIsAReadError) {
  WriteAs({Row("1"), Row("2")});
  Table& t = Open("as");
  t.GoTo(2);
  // The file is cut 10 bytes into record 2 after the move; the record is read at the first field
  // access, so that is where the cut shows.
  testkit::TruncateFile(Path("as.dbf"), testkit::DbfRecordOffset(kFields, 2) + 10);
  // The unreadable record reads as blanks, and the read error offers neither Retry nor Default.
  EXPECT_EQ(t.FieldGet(1), Value(std::string(13, ' ')));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kRead));
  EXPECT_FALSE(errors_[0].can_retry || errors_[0].can_default);
}

TEST_F(TableTest, AppendInAnExclusiveTable) {
  WriteAs({Row("1")}, {.year = 2001, .eof_marker = false});
  Table& t = Open("as", /*shared=*/false);
  ASSERT_TRUE(t.Append());
  EXPECT_EQ(t.RecNo(), 2u);
  t.FieldPut(1, Value("NEW"));
  ASSERT_TRUE(t.Append());
  t.FieldPut(1, Value("NEWER"));
  wa().Close();
  std::string b = Bytes();
  // Three records and one end-of-file byte: the byte is rewritten after each append even though
  // the source file had none.
  uint64_t end = testkit::DbfRecordOffset(kFields, 4);
  ASSERT_EQ(b.size(), end + 1);
  EXPECT_EQ(b.back(), kEndOfFileByte);
  // Byte 4 is the low byte of the header's record count, and byte 1 is the update year minus 1900.
  EXPECT_EQ(b[4], 3) << "record count in the header";
  platform::LocalTime now = env_.Now();
  EXPECT_EQ(static_cast<uint8_t>(b[1]), now.year - 1900) << "date of last update";
  EXPECT_EQ(b.substr(testkit::DbfRecordOffset(kFields, 3), 6), " NEWER");
}

TEST_F(TableTest, AppendInASharedTableLocksTheNewRecord) {
  WriteAs({Row("1")});
  Table& t = Open("as");
  ASSERT_TRUE(t.LockRecord());
  ASSERT_TRUE(t.Append());
  // Append releases the lock on record 1 (release_locks defaults to true) and holds only the new
  // record's lock.
  EXPECT_EQ(t.LockedRecords(), (std::vector<uint32_t>{2}));
  t.FieldPut(1, Value("NEW"));  // no lock-required error: the new record is locked
  t.Unlock();
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(t.RecCount(), 2u);
  const auto& calls = env_.lock_calls;
  auto taken = [&](uint64_t off) {
    return std::any_of(calls.begin(), calls.end(), [&](const auto& c) { return c.offset == off; });
  };
  // Offset 1000000000 is the header-and-append byte; 1000000002 is the lock base plus record
  // number 2.
  EXPECT_TRUE(taken(1000000000)) << "header-and-append lock";
  EXPECT_TRUE(taken(1000000002)) << "the new record";
}

TEST_F(TableTest, LockingTakesTheSuiteByteRanges) {
  WriteAs({Row("1"), Row("2"), Row("3"), Row("4"), Row("5")});
  Table& t = Open("as");
  t.GoTo(5);
  ASSERT_TRUE(t.LockRecord());
  t.GoTo(4);
  ASSERT_TRUE(t.LockRecord());
  EXPECT_EQ(t.LockedRecords(), (std::vector<uint32_t>{4})) << "a second record lock releases the first";
  ASSERT_TRUE(t.LockFile());
  EXPECT_TRUE(t.LockedRecords().empty());
  std::vector<std::pair<uint64_t, uint64_t>> got;
  for (const auto& c : env_.lock_calls) {
    // The filter keeps only calls on as.dbf and leaves out the share-mode byte at 1 << 62.
    if (c.name == "as.dbf" && c.offset < (uint64_t{1} << 62)) got.push_back({c.offset, c.length});
  }
  // Records 5 and 4 are locked at base plus their numbers; the file lock covers a range 1000000000
  // bytes long starting at base plus 1.
  EXPECT_EQ(got, (std::vector<std::pair<uint64_t, uint64_t>>{
                     {1000000005, 1}, {1000000004, 1}, {1000000001, 1000000000}}));
}

TEST_F(TableTest, ExclusiveTablesTakeNoLocks) {
  WriteAs({Row("1")});
  Table& t = Open("as", /*shared=*/false);
  EXPECT_TRUE(t.LockRecord());
  EXPECT_TRUE(t.LockFile());
  t.Unlock();
  // Even though every request succeeded, no lock call reaches any offset other than the share-mode
  // byte.
  for (const auto& c : env_.lock_calls) EXPECT_EQ(c.offset, uint64_t{1} << 62) << "only the share-mode byte";
}

TEST_F(TableTest, CopyToWritesTheStructureAndEveryLiveRecord) {
  WriteAs({Row("1"), Row("2", 1, true), Row("3", 4.5)});
  Table& t = Open("as");
  ASSERT_TRUE(t.CopyTo("KOPIA"));
  EXPECT_TRUE(t.Eof());
  std::string b = testkit::ReadFileBytes(Path("kopia.dbf"));
  // 194 bytes: a 32-byte header, 5 descriptors of 32 bytes, the terminator and one zero byte.
  const size_t header_length = 32 * kFields.size() + 34;
  // The deleted record 2 is left out, so only 2 records of 53 bytes follow the header, then the
  // end-of-file byte: 301 bytes in all.
  ASSERT_EQ(b.size(), header_length + 2 * 53 + 1);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8), header_length);
  EXPECT_EQ(b.substr(header_length - 2, 2), std::string("\x0D\x00", 2));
  // The field name is padded with zero bytes to the 11-byte name slot of its descriptor.
  EXPECT_EQ(b.substr(32, 11), std::string("KOD13\0\0\0\0\0\0", 11));
  EXPECT_EQ(b.back(), kEndOfFileByte);
  ASSERT_TRUE(wa().Select(0));
  Table& copy = Open("kopia");
  EXPECT_EQ(Walk(copy).size(), 2u);
  copy.GoTo(2);
  EXPECT_EQ(copy.FieldGet(3), Value::Num(4.5, 10, 2));
  EXPECT_EQ(copy.FieldGet(2), Value("Nazwa 3             "));
}

// The copy says which code page its texts are in as its source does: the
// language driver byte (0x64 in the shops' tables, code page 852) is carried
// over, and every other header byte is what a copy of an unmarked table has.
TEST_F(TableTest, CopyToCarriesTheSourcesLanguageDriverByte) {
  const size_t header_length = 32 * kFields.size() + 34;
  auto copy_header = [&](uint8_t language_driver) {
    testkit::DbfOptions o;
    o.language_driver = language_driver;
    WriteAs({Row("1"), Row("2")}, o);
    Table& t = Open("as");
    EXPECT_TRUE(t.CopyTo("kopia"));
    wa().CloseAll();
    return testkit::ReadFileBytes(Path("kopia.dbf")).substr(0, header_length);
  };
  // The copy of an unmarked source is the baseline; each marked copy must equal it once byte 29 is
  // zeroed.
  const std::string unmarked = copy_header(0x00);
  ASSERT_EQ(unmarked.size(), header_length);
  EXPECT_EQ(unmarked[29], '\0');
  for (uint8_t mark : {uint8_t{0x64}, uint8_t{0x03}, uint8_t{0xC8}}) {
    std::string copied = copy_header(mark);
    ASSERT_EQ(copied.size(), header_length);
    EXPECT_EQ(static_cast<uint8_t>(copied[29]), mark);
    copied[29] = '\0';
    EXPECT_EQ(copied, unmarked) << "only the language driver byte differs, mark " << int(mark);
  }
}

TEST_F(TableTest, AFullDiskDuringAppendOrCopyIsAFailureNotASuccess) {
  WriteAs({Row("1"), Row("2"), Row("3")});
  // The copy's second record cannot be written (the handler answers past the
  // write error, as a test handler may).
  env_.fail_write = [&](const std::string& name, uint64_t offset) {
    // Only writes at or beyond record 2's offset fail, so the copy's header and first record are
    // written before the failure.
    return name == "kopia.dbf" && offset >= testkit::DbfRecordOffset(kFields, 2);
  };
  Table& t = Open("as");
  EXPECT_FALSE(t.CopyTo("kopia"));
  EXPECT_TRUE(t.Eof()) << "the source is left at its end";
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kWrite));

  // A refused append write sets the network-error flag like any failed append.
  errors_.clear();
  // Every write to as.dbf is refused, so the append cannot extend the file and reports failure.
  env_.fail_write = [](const std::string& name, uint64_t) { return name == "as.dbf"; };
  EXPECT_FALSE(t.Append());
  EXPECT_TRUE(wa().net_error());
  EXPECT_TRUE(t.Eof());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kWrite));
  env_.fail_write = nullptr;
  // With writes allowed again, the recount still finds 3 records, so the failed append added
  // nothing.
  EXPECT_EQ(t.RecCount(), 3u);
}

// A sync the system refuses may leave written records off the disk: it is a
// write error at the commit and at the close, like a failed write.
TEST_F(TableTest, ARefusedSyncIsAWriteErrorAtCommitAndClose) {
  const std::pair<const char*, std::function<void(Table&)>> ends[] = {
      {"commit", [](Table& t) { t.Commit(); }},
      {"close", [](Table& t) { t.Close(); }},
  };
  for (const auto& [what, end] : ends) {
    SCOPED_TRACE(what);
    WriteAs({Row("1"), Row("2")});
    env_.fail_sync = [](const std::string& name) { return name == "as.dbf"; };
    Table& t = Open("as");
    ASSERT_TRUE(t.LockRecord());
    t.FieldPut(t.FieldPos("NAZWA"), Value("ZMIENIONE"));
    errors_.clear();
    // The replace on record 1 makes the commit or close write and then sync; the sync is refused,
    // which raises a single write error with the general-failure OS code.
    end(t);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].subcode, TableSubcode(TableError::kWrite));
    EXPECT_EQ(errors_[0].file_name, "as.dbf");
    EXPECT_EQ(errors_[0].os_code, platform::dos::kGeneralFailure);
    env_.fail_sync = nullptr;
    wa().Close();
    EXPECT_TRUE(errors_.size() == 1u) << "nothing more at the close once synced";
  }
}

TEST_F(TableTest, WorkAreasAndAliases) {
  WriteAs({Row("111")});
  testkit::WriteDbf(Path("firma.dbf"), {{"ST", 'C', 10}}, {{{"0000000000"}}});
  ASSERT_TRUE(wa().Select(1));
  Open("firma", true, false, "FIRMA");
  ASSERT_TRUE(wa().Select(2));
  Open("as", true, false, "as");
  EXPECT_TRUE(wa().Select(0));
  // With areas 1 and 2 in use, selecting 0 lands on area 3, which holds no table.
  EXPECT_EQ(wa().current(), 3);
  EXPECT_FALSE(wa().InUse());
  EXPECT_EQ(wa().FieldGet("Firma", "st"), Value("0000000000"));
  EXPECT_EQ(wa().FieldGet("AS", "KOD13"), Value("111          "));
  EXPECT_TRUE(wa().FieldGet("nosuch", "KOD13").is_nil());
  EXPECT_TRUE(wa().Select("firma"));
  EXPECT_EQ(wa().current(), 1);
  EXPECT_FALSE(wa().Select("nosuch"));
  EXPECT_FALSE(wa().Select(65536));

  ASSERT_TRUE(wa().Select(3));
  // The alias FIRMA is already in use in area 1, so opening under it fails, raises one error and
  // sets the network-error flag.
  EXPECT_FALSE(wa().Use("as", "FIRMA", true)) << "aliases are unique";
  EXPECT_TRUE(wa().net_error());
  ASSERT_EQ(errors_.size(), 1u);
  // Opening into an area closes what was there.
  ASSERT_TRUE(wa().Select(2));
  EXPECT_TRUE(wa().Use("firma", "F2", true));
  EXPECT_EQ(wa().Current()->alias(), "F2");
  // Area 2's table was replaced, so no area holds as any more, and 0 is returned.
  EXPECT_EQ(wa().AreaOf("as"), 0);
}

// The catalogue is what error.log and the error report show: every kind's
// code, generic code, text and choices, as the suite's other programs know
// them.
TEST(TableErrorCatalogue, EveryKindKeepsItsCodeTextAndChoices) {
  // The expected rows are written out here again rather than taken from the catalogue, so any
  // change to a code, text or choice there fails this test.
  struct Case {
    TableError kind;
    int subcode;
    int gen_code;
    const char* description;
    bool can_retry, can_default;
  };
  const Case cases[] = {
      {TableError::kTableOpen, 1001, core::gen::kOpen, "Open error", true, true},
      {TableError::kIndexOpen, 1003, core::gen::kOpen, "Open error", true, true},
      {TableError::kCreate, 1004, core::gen::kCreate, "Create error", true, true},
      {TableError::kRead, 1010, core::gen::kRead, "Read error", false, false},
      {TableError::kWrite, 1011, core::gen::kWrite, "Write error", false, false},
      {TableError::kCorruption, 1012, core::gen::kCorruption, "Corruption detected", false, false},
      {TableError::kDataType, 1020, core::gen::kDataType, "Data type error", false, true},
      {TableError::kDataWidth, 1021, core::gen::kDataWidth, "Data width error", false, true},
      {TableError::kLockRequired, 1022, core::gen::kLockRequired, "Lock required", false, false},
      {TableError::kAppendLock, 1024, core::gen::kAppendLock, "Append lock failed", false, true},
      {TableError::kReadOnly, 1025, core::gen::kReadOnly, "Write not allowed", false, false},
      {TableError::kLockFailure, 1038, core::gen::kLock, "Lock Failure", false, false},
  };
  for (const Case& c : cases) {
    // The file name and OS code 32 must pass through unchanged for every kind.
    const core::ErrorRecord e = MakeTableError(c.kind, "22\\03\\as.dbf", 32);
    EXPECT_EQ(e.subsystem, "DBFNTX") << c.subcode;
    EXPECT_EQ(e.subcode, c.subcode);
    EXPECT_EQ(TableSubcode(c.kind), c.subcode);
    EXPECT_EQ(e.gen_code, c.gen_code) << c.subcode;
    EXPECT_EQ(e.description, c.description) << c.subcode;
    EXPECT_EQ(e.can_retry, c.can_retry) << c.subcode;
    EXPECT_EQ(e.can_default, c.can_default) << c.subcode;
    EXPECT_EQ(e.file_name, "22\\03\\as.dbf") << c.subcode;
    EXPECT_EQ(e.os_code, 32) << c.subcode;
  }
}

// The kinds the error report absorbs without a word still leave their trace
// in the engine: the network-error flag, set by the engine's own error path.
TEST_F(TableTest, SilentKindsAnsweredWithDefaultSetTheNetworkErrorFlag) {
  struct Case {
    const char* what;
    TableError kind;
    int os_code;
    core::ErrorAnswer answer;
    bool flag;
  };
  // The flag comes only from the pairing of a silent kind with Default: the same held open
  // retried, or a missing file (DOS error 2) answered with Default, leaves it clear.
  const Case cases[] = {
      {"open held by another process", TableError::kTableOpen, platform::dos::kSharingViolation,
       core::ErrorAnswer::kDefault, true},
      {"append lock refused", TableError::kAppendLock, 0, core::ErrorAnswer::kDefault, true},
      {"open held, retried", TableError::kTableOpen, platform::dos::kSharingViolation,
       core::ErrorAnswer::kRetry, false},
      {"missing file", TableError::kTableOpen, 2, core::ErrorAnswer::kDefault, false},
  };
  for (const Case& c : cases) {
    wa().set_net_error(false);
    answers_ = {c.answer};
    EXPECT_EQ(RaiseTableError(wa().flags(), c.kind, "as.dbf", c.os_code), c.answer) << c.what;
    EXPECT_EQ(wa().net_error(), c.flag) << c.what;
  }
}

// error.log lists the open work areas and the deleted-records switch; the
// engine registers both in the runtime root when its work areas come to be.
TEST_F(TableTest, WorkAreasAndTheDeletedSwitchJoinTheErrorLog) {
  // The contributions are called each time they are read, so they reflect the work areas and the
  // switch as they stand at that moment.
  const core::ErrorLogContributions& log = core::ErrorLogAdditions();
  const auto areas = [&] { return log.sections.at("Work areas")(); };
  const auto deleted = [&] { return log.settings.at("Deleted")(); };
  wa();
  EXPECT_EQ(areas(), std::vector<std::string>{"(none open)"});
  EXPECT_EQ(deleted(), "On");
  wa().set_hide_deleted(false);
  EXPECT_EQ(deleted(), "Off");

  WriteAs({Row("111"), Row("222")});
  ASSERT_TRUE(wa().Select(2));
  // The area line shows the upper-case alias, the program file name and the current record, 2
  // after the GoTo.
  Open("as", true, false, "as").GoTo(2);
  EXPECT_EQ(areas(), std::vector<std::string>{"2: Current Alias: AS  File: as.dbf  Record: 2  Filter: \"\""
                                              "  Relation: \"\"  Index order: 0  Key: "});
}

}  // namespace
}  // namespace skelbo2::tables
