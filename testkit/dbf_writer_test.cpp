/*
 * Checks the DBF writer byte for byte against hand-built expectations. The tests cover header
 * options, each padding rule for field texts, argument errors and the file patch helpers.
 */
#include "testkit/dbf_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/temp_folder.h"

namespace skelbo2::testkit {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }

TEST(DbfWriter, TinyTableByteForByte) {
  const std::vector<DbfField> fields = {{"KOD", 'C', 3}, {"ILE", 'N', 5, 2}};
  const std::vector<DbfRow> rows = {{{"AB", "1.5"}}, {{"XYZW", "12.35"}, true}};
  const std::string got = DbfBytes(fields, rows, {.year = 2026, .month = 1, .day = 2});

  std::string want;
  // version, 2026 - 1900 = 126, month, day, 2 records, header 2 * 32 + 34 = 98, record 1 + 3 + 5 = 9
  want += Bytes({0x03, 126, 1, 2, 2, 0, 0, 0, 98, 0, 9, 0});
  // Bytes 12 to 31 hold the reserved bytes, flags and language driver, which are all zero by
  // default.
  want += Zeros(20);
  want += "KOD" + Zeros(8) + "C" + Zeros(4) + Bytes({3, 0}) + Zeros(14);
  want += "ILE" + Zeros(8) + "N" + Zeros(4) + Bytes({5, 2}) + Zeros(14);
  want += Bytes({0x0D, 0x00});
  want += " AB   1.5";
  // XYZW is cut to the field's three bytes, and the leading * marks the row deleted.
  want += "*XYZ12.35";
  want += "\x1A";
  EXPECT_EQ(got, want);
  EXPECT_EQ(DbfRecordOffset(fields, 2), 98u + 9u);
  // The field name is matched without regard to case.
  EXPECT_EQ(got.substr(DbfRecordOffset(fields, 2) + DbfFieldOffset(fields, "ile"), 5), "12.35");
}

TEST(DbfWriter, HeaderOptionsAndWideCharacterField) {
  const std::vector<DbfField> fields = {{"MEMO", 'C', 300}};
  const std::string got = DbfBytes(fields, {{{"x"}}, {{"y"}}},
                                   {.version = 0x30, .header_record_count = 7, .eof_marker = false,
                                    .language_driver = 0x64, .flags = 0x02});
  EXPECT_EQ(got[0], 0x30);
  // The header says 7 records although only two are written.
  EXPECT_EQ(got.substr(4, 4), Bytes({7, 0, 0, 0}));
  // One mark byte plus 300 gives 301 = 0x012D, stored low byte first.
  EXPECT_EQ(got.substr(10, 2), Bytes({0x2D, 0x01}));  // record length 301
  EXPECT_EQ(got[28], 0x02);
  EXPECT_EQ(got[29], 0x64);
  EXPECT_EQ(got.substr(32 + 16, 2), Bytes({0x2C, 0x01}));  // 300 as a 16-bit length
  // One field makes a 66-byte header; two records of 301 bytes follow, and eof_marker is off.
  EXPECT_EQ(got.size(), 66u + 2 * 301);                    // no end-of-file byte
}

TEST(DbfWriter, FieldTexts) {
  struct Case { DbfField field; const char* value; std::string bytes; };
  for (const Case& c : {Case{{"A", 'C', 4}, "ab", "ab  "}, Case{{"A", 'C', 2}, "abc", "ab"},
                        Case{{"A", 'N', 6, 2}, "-1.25", " -1.25"},
                        Case{{"A", 'D', 8}, "", "        "}, Case{{"A", 'L', 1}, "T", "T"},
                        Case{{"A", 'I', 4}, "\x01", std::string("\x01\0\0\0", 4)}}) {
    EXPECT_EQ(DbfFieldBytes(c.field, c.value), c.bytes) << c.field.type << " " << c.value;
  }
  // Two values for one field, an unknown type letter and an empty field list are each rejected.
  EXPECT_THROW(DbfBytes({{"A", 'C', 1}}, {{{"a", "b"}}}), std::invalid_argument);
  EXPECT_THROW(DbfBytes({{"A", 'X', 1}}, {}), std::invalid_argument);
  EXPECT_THROW(DbfBytes({}, {}), std::invalid_argument);
}

TEST(DbfWriter, FileHelpers) {
  TempFolder dir("skelbo2-dbf-files");
  const std::string path = (dir.path() / "sub" / "t.dbf").string();
  const std::vector<DbfField> fields = {{"KOD", 'C', 3}};
  WriteDbf(path, fields, {{{"abc"}}});
  // Overwrites the blank deletion mark of record 1.
  PatchFile(path, DbfRecordOffset(fields, 1), "*");
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(DbfRecordOffset(fields, 1), 4), "*abc");
  // Dropping the last byte removes the 0x1A, leaving the record's final character at the end.
  TruncateFile(path, bytes.size() - 1);
  EXPECT_EQ(ReadFileBytes(path).back(), 'c');
}

}  // namespace
}  // namespace skelbo2::testkit
