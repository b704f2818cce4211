/*
 * Tests the DBF format functions on hand-made descriptors and on tables built by the testkit
 * writer. Headers and descriptors must parse back to the fields, offsets and record lengths the
 * encoders used. The header-length check is run over deliberately damaged lengths. Each value type
 * must decode from its stored bytes and encode back to the same bytes. Helper functions build one
 * descriptor or run the open-time sequence of parse calls.
 */
#include "tables/dbf_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/date_format.h"
#include "testkit/dbf_writer.h"

namespace skelbo2::tables {
namespace {

using core::Value;

// Builds a raw 32-byte descriptor; the name is copied as given, so lower case tests the folding
// done by ParseDbfFields.
std::string Descriptor(const std::string& name, char type, uint8_t len, uint8_t dec = 0) {
  std::string d(32, '\0');
  std::memcpy(d.data(), name.data(), name.size());
  d[11] = type;
  d[16] = static_cast<char>(len);
  d[17] = static_cast<char>(dec);
  return d;
}

TEST(DbfFormatTest, HeaderFromTestkitTable) {
  std::string bytes = testkit::DbfBytes({{"KOD13", 'C', 13}, {"CENA2", 'N', 10, 2}, {"DATA", 'D', 8}},
                                        {{{"123", "12.35", "20260102"}}});
  auto h = ParseDbfHeader(bytes);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->version, 0x03);
  EXPECT_EQ(h->header_length, testkit::DbfHeaderLength(3));
  EXPECT_FALSE(h->has_memo);
  auto fields = ParseDbfFields(std::string_view(bytes).substr(32), DescriptorSlots(*h));
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 3u);
  EXPECT_EQ((*fields)[1].name, "CENA2");
  // The second field starts at 14: the mark byte plus the 13 bytes of KOD13.
  EXPECT_EQ((*fields)[1].offset, 14u);
  EXPECT_EQ((*fields)[1].decimals, 2u);
  EXPECT_EQ(RecordLength(*fields), 1u + 13 + 10 + 8);
}

TEST(DbfFormatTest, VersionsAndMemoFlag) {
  struct Case { uint8_t version; uint8_t flags; bool ok; bool memo; };
  // Version 0x30 takes its memo flag from byte 28, while 0x83 and 0xF5 have memo fields with flags
  // 0; the three versions not accepted must return no header.
  for (const Case& c : {Case{0x03, 0, true, false}, Case{0x30, 0, true, false}, Case{0x30, 2, true, true},
                        Case{0x83, 0, true, true}, Case{0xF5, 0, true, true}, Case{0x04, 0, false, false},
                        Case{0x8B, 0, false, false}, Case{0x00, 0, false, false}}) {
    std::string head(32, '\0');
    head[0] = static_cast<char>(c.version);
    head[28] = static_cast<char>(c.flags);
    auto h = ParseDbfHeader(head);
    EXPECT_EQ(h.has_value(), c.ok) << int(c.version);
    if (h) {
      EXPECT_EQ(h->has_memo, c.memo) << int(c.version);
    }
  }
  // One byte short of the 32-byte header is rejected even when the version byte is valid.
  EXPECT_FALSE(ParseDbfHeader(std::string(31, '\x03')));
}

// What the engine writes parses back, and every byte sits where the suite's
// programs read it.
TEST(DbfFormatTest, EncodedHeadersParseBack) {
  const std::vector<DbfField> fields = {{"KOD13", 'C', 13, 0, 1}, {"CENA2", 'N', 10, 2, 14}};
  const std::string image = EncodeNewDbf(fields, 24, {2026, 12, 16}, 0x64);
  // The header, two descriptors, the terminator, the zero byte and the end-of-file byte: 32 + 64 +
  // 3 = 99.
  ASSERT_EQ(image.size(), 32u + 2 * 32 + 3);
  auto h = ParseDbfHeader(image);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->version, kPlainVersion);
  EXPECT_EQ(static_cast<uint8_t>(image[29]), 0x64);
  EXPECT_EQ(h->language_driver, 0x64);
  // Bytes 12 to 27 and the flags and trailing bytes must stay zero in a new table.
  EXPECT_EQ(image.substr(12, 16), std::string(16, '\0'));
  EXPECT_EQ(image.substr(28, 1) + image.substr(30, 2), std::string(3, '\0'));
  EXPECT_EQ(h->header_length, 32u + 2 * 32 + 2);
  EXPECT_FALSE(h->has_memo);
  auto parsed = ParseDbfFields(std::string_view(image).substr(32), DescriptorSlots(*h));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[1].name, "CENA2");
  EXPECT_EQ(RecordLength(*parsed), 24u);
  EXPECT_EQ(image.substr(image.size() - 3), std::string("\x0D\x00\x1A", 3));

  // Year 2200 gives 300 and is clamped to 255, and record length 0x12345 exceeds 16 bits and is
  // capped at 0xFFFF.
  const std::string update = EncodeDbfHeaderUpdate(0x83, {2200, 2, 3}, 0x01020304, 0x0161, 0x12345);
  EXPECT_EQ(update, std::string("\x83\xFF\x02\x03\x04\x03\x02\x01\x61\x01\xFF\xFF", 12))
      << "year past 2155 stays 255, record length capped";
  // Year 1899 gives -1 and is clamped to 0.
  EXPECT_EQ(EncodeDbfHeaderUpdate(0x03, {1899, 1, 1}, 0, 0, 0)[1], '\0');
}

TEST(DbfFormatTest, DescriptorRules) {
  // Lengths by type: C takes 16 bits, D 3 or 8, L 1, I 1/2/3/4/8 else 4, 2 and 4 fixed, 8/B 8.
  std::string area = Descriptor("name", 'C', 0x2C, 0x01) + Descriptor("D3", 'D', 3) +
                     Descriptor("D9", 'D', 9) + Descriptor("L", 'L', 5) + Descriptor("I5", 'I', 5) +
                     Descriptor("I2", 'I', 2) + Descriptor("W", '2', 9) + Descriptor("B", 'B', 3, 2) +
                     std::string(1, kDescriptorTerminator);
  auto f = ParseDbfFields(area, 20);  // the terminator cuts the announced slots
  ASSERT_TRUE(f);
  ASSERT_EQ(f->size(), 8u);
  EXPECT_EQ((*f)[0].name, "NAME");
  std::vector<uint32_t> lengths;
  for (const auto& x : *f) lengths.push_back(x.length);
  EXPECT_EQ(lengths, (std::vector<uint32_t>{300, 3, 8, 1, 4, 2, 2, 8}));
  EXPECT_EQ((*f)[7].decimals, 2u);
  // The second field follows the mark and the 300-byte C field.
  EXPECT_EQ((*f)[1].offset, 301u);

  EXPECT_FALSE(ParseDbfFields(Descriptor("X", 'Q', 1), 1)) << "unknown type letter";
  EXPECT_FALSE(ParseDbfFields(std::string(1, kDescriptorTerminator), 3)) << "no fields";
  EXPECT_FALSE(ParseDbfFields(Descriptor("X", 'C', 1).substr(0, 20), 1)) << "cut descriptor";
  // Ten-character names: byte 10 is taken as the terminator.
  std::string long_name = Descriptor("ABCDEFGHIJ", 'C', 1);
  // A non-zero byte 10 is still ignored, so the name stops at 10 characters.
  long_name[10] = 'K';
  EXPECT_EQ((*ParseDbfFields(long_name, 1))[0].name, "ABCDEFGHIJ");
}

// Whether the header length of a table file is sound, by the reading the
// engine does at open: the descriptor area and the byte after its last slot.
bool HeaderLengthSound(const std::string& file) {
  auto h = ParseDbfHeader(file);
  if (!h) return false;
  const size_t slots = DescriptorSlots(*h);
  // The area runs one byte past the last announced slot so that DbfHeaderLengthSound can see a
  // terminator right after a full set of descriptors.
  std::string_view area = std::string_view(file).substr(32, slots * 32 + 1);
  auto fields = ParseDbfFields(area, slots);
  return fields && DbfHeaderLengthSound(*h, fields->size(), area, file.size());
}

// A header length read wrong gives records read from the wrong offset, or
// none at all, without a read failing: it must not pass for a table.
TEST(DbfFormatTest, HeaderLengthMustFitTheFileAndItsDescriptors) {
  const std::vector<testkit::DbfField> fields = {{"KOD13", 'C', 13}, {"CENA2", 'N', 10, 2}};
  const std::string table = testkit::DbfBytes(fields, {{{"2800001", "1.00"}}, {{"2800002", "2.00"}}});
  const uint16_t written = static_cast<uint16_t>(testkit::DbfHeaderLength(2));  // 32 + 64 + 2
  auto with_length = [](std::string bytes, uint16_t length) {
    bytes[8] = static_cast<char>(length & 0xFF);
    bytes[9] = static_cast<char>(length >> 8);
    return bytes;
  };
  std::string without_zero_byte = table;  // the terminator alone closes the header
  without_zero_byte.erase(written - 1, 1);
  std::string wide_header = table;  // two more slots; the terminator comes first
  wide_header.insert(written, 64, '\0');
  // Without the end-of-file byte a table with no records is exactly its header length long.
  const std::string no_records = testkit::DbfBytes(fields, {}, {.eof_marker = false});
  struct Case {
    const char* what;
    std::string file;
    bool sound;
  };
  // written - 2 puts the terminator at offset 96, not before the length of 96. 32 + 32 + 2
  // announces one slot, so the byte after it is the second descriptor's name rather than 0x0D. A
  // length of 65535 exceeds the file.
  const Case cases[] = {
      {"as written", table, true},
      {"the terminator alone after the descriptors", with_length(without_zero_byte, written - 1), true},
      {"a terminator among the announced slots", with_length(wide_header, written + 64), true},
      {"equal to the file size: no records", no_records, true},
      {"one byte beyond the file", with_length(no_records, written + 1), false},
      {"65535", with_length(table, 0xFFFF), false},
      {"the terminator falls on the first record", with_length(table, written - 2), false},
      {"one descriptor announced of two", with_length(table, 32 + 32 + 2), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderLengthSound(c.file), c.sound) << c.what;
  }
}

TEST(DbfFormatTest, ValuesReadAndWritten) {
  struct Case {
    DbfField field;
    std::string stored;
    Value value;
  };
  const Case cases[] = {
      {{"C", 'C', 5}, "ab   ", Value("ab   ")},
      {{"N", 'N', 8, 2}, "  -12.35", Value::Num(-12.35, 8, 2)},
      {{"N", 'N', 5}, "    0", Value::Num(0, 5, 0)},
      {{"D", 'D', 8}, "20260315", Value(core::Date::FromYmd(2026, 3, 15))},
      {{"D", 'D', 8}, "        ", Value(core::Date())},
      {{"L", 'L', 1}, "T", Value(true)},
      {{"L", 'L', 1}, "F", Value(false)},
      {{"I", 'I', 4}, std::string("\xFE\xFF\xFF\xFF", 4), Value::Num(-2, 11, 0)},
      {{"I", 'I', 2, 2}, std::string("\x39\x30", 2), Value::Num(123.45, 9, 2)},
      {{"I8", 'I', 8}, std::string("\x00\x00\x00\x00\x01\x00\x00\x00", 8), Value::Num(4294967296.0, 20, 0)},
      {{"B", 'B', 8}, std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8), Value::Num(1.5, 20, 0)},
      {{"D3", 'D', 3}, std::string("\x8A\x88\x25", 3), Value(core::Date::FromDayNumber(0x25888A))},
  };
  // Each case decodes the stored bytes to the value, then encodes the value back. The '?' fill
  // shows that every byte of the field is written.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.field.type) + " " + c.stored);
    EXPECT_EQ(DecodeField(c.field, c.stored), c.value);
    std::string out(c.field.length, '?');
    EXPECT_EQ(EncodeField(c.field, c.value, out.data()), EncodeStatus::kOk);
    EXPECT_EQ(out, c.stored);
  }
  // Logical: Y/y/t also true.
  for (const char* s : {"Y", "y", "t"}) EXPECT_EQ(DecodeField({"L", 'L', 1}, s), Value(true));
}

TEST(DbfFormatTest, WriteRules) {
  DbfField c{"C", 'C', 4};
  std::string out(4, '?');
  EXPECT_EQ(EncodeField(c, Value("abcdef"), out.data()), EncodeStatus::kOk);
  EXPECT_EQ(out, "abcd");
  EXPECT_EQ(EncodeField(c, Value::Num(1), out.data()), EncodeStatus::kWrongType);
  EXPECT_EQ(out, "abcd") << "a wrong type changes nothing";

  DbfField n{"N", 'N', 5, 1};
  EXPECT_EQ(EncodeField(n, Value::Num(12.34), out.data()), EncodeStatus::kOk);
  EXPECT_EQ(std::string(out.data(), 5).substr(0, 4), " 12.");
  std::string num(5, '?');
  // 12.25 with one decimal rounds half up to 12.3 and fills all 5 characters.
  EXPECT_EQ(EncodeField(n, Value::Num(12.25), num.data()), EncodeStatus::kOk);
  EXPECT_EQ(num, " 12.3") << "half up";
  // 123456 needs more than 5 characters, so the field is filled with asterisks.
  EXPECT_EQ(EncodeField(n, Value::Num(123456), num.data()), EncodeStatus::kTooWide);
  EXPECT_EQ(num, "*****");

  DbfField i2{"I", '2', 2};
  std::string bin(2, '\0');
  // 40000 is not below the 2-byte limit of 32768, so the binary field keeps its zeros.
  EXPECT_EQ(EncodeField(i2, Value::Num(40000), bin.data()), EncodeStatus::kTooWide);
  EXPECT_EQ(bin, std::string(2, '\0'));
}

TEST(DbfFormatTest, BlanksAndNames) {
  std::vector<DbfField> f = {{"C", 'C', 2, 0, 1}, {"I", 'I', 4, 0, 3}, {"D", 'D', 8, 0, 7}};
  EXPECT_EQ(BlankRecord(f, 15), std::string("   ") + std::string(4, '\0') + std::string(8, ' '));
  EXPECT_EQ(BlankValue(f[1]), Value::Num(0, 11, 0));
  EXPECT_EQ(BlankValue(f[2]), Value(core::Date()));
  EXPECT_EQ(MemoFileName("22\\03\\as.dbf", 0x83), "22\\03\\as.dbt");
  // The dot in the directory part is not taken as the extension, so the memo suffix is appended to
  // the whole name.
  EXPECT_EQ(MemoFileName("x.y\\tab", 0xF5), "x.y\\tab.fpt");
}

}  // namespace
}  // namespace skelbo2::tables
