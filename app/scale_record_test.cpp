/*
 * Checks the scale record functions against hand-built expected records: both layouts byte by byte
 * with their lengths, the name cut and the shift of a narrow name, control bytes, the price
 * field's rounding and overflow, the letter table, and which KOD13 values are exported. Each
 * expected record is joined from literal pieces in the order of the header's layout table, so a
 * field that moves breaks the whole comparison and not just one substring.
 */
#include "app/scale_record.h"

#include <gtest/gtest.h>

#include <string>

namespace skelbo2::app {
namespace {

// "Ser " + ż ó ł (code page 852) + "ty gouda", padded to the 40 of NAZWA.
std::string CheeseName() {
  // The three bytes after "Ser " are code page 852 letters that the expected records show as plain
  // capitals, so this name also tests PlainCapitals inside a record.
  std::string n = "Ser \xBE\xA2\x88ty gouda";
  // Padded to 40 so that the name field is cut at 24: 15 characters of text plus 9 of NAZWA's own
  // blanks.
  n.resize(40, ' ');
  return n;
}

TEST(ScaleRecord, StandardLayoutWorkedExample) {
  std::string expected = "02L200M00" "1234" "000" "Ser ZOLty gouda" + std::string(9, ' ') +
                         std::string(48, ' ') + "00" "001235" + std::string(32, '0') + "\r\n";
  // The trailing blanks of the KOD13 argument never reach the record, because only characters 4 to
  // 7 of the code are used.
  std::string got =
      ScaleRecord(ScaleLayout::kStandard, false, "2801234      ", CheeseName(), 12.35);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 130u);
}

TEST(ScaleRecord, StandardLayoutWithDibal500AddsTwoZeros) {
  std::string plain = ScaleRecord(ScaleLayout::kStandard, false, "2801234", CheeseName(), 12.35);
  std::string longer = ScaleRecord(ScaleLayout::kStandard, true, "2801234", CheeseName(), 12.35);
  // DIBAL.500 leaves the first 128 characters unchanged and only inserts "00" before CR LF.
  EXPECT_EQ(longer, plain.substr(0, 128) + "00\r\n");
}

TEST(ScaleRecord, OldLayoutWorkedExampleAndDibal500Ignored) {
  std::string tail = "000000000000000000000000000000010000000000000000000000";
  ASSERT_EQ(tail.size(), 54u);
  // The tail starts at record offset 70, so offset 101 is index 31 of the tail.
  ASSERT_EQ(tail[101 - 70], '1');
  std::string expected = "02X100M00" "1234" "000" "Ser ZOLty gouda" + std::string(9, ' ') +
                         std::string(24, ' ') + "001235" + tail + std::string(6, ' ') + "\r\n";
  EXPECT_EQ(ScaleRecord(ScaleLayout::kOld, false, "2801234", CheeseName(), 12.35), expected);
  // Both flags must give the same expected record, because DIBAL.500 has no effect on the old
  // layout.
  EXPECT_EQ(ScaleRecord(ScaleLayout::kOld, true, "2801234", CheeseName(), 12.35), expected);
  EXPECT_EQ(expected.size(), 132u);
}

TEST(ScaleRecord, NarrowNameShiftsTheRestLeft) {
  // A price of 1 is 100 hundredths, giving "000100" after the "00" that follows the 48 blanks.
  std::string r = ScaleRecord(ScaleLayout::kStandard, false, "2812345", "Kaszanka  ", 1);
  // 16 + 10 name characters, then the 48 blanks start at 26.
  EXPECT_EQ(r.substr(9, 4), "2345");
  EXPECT_EQ(r.substr(16, 10), "Kaszanka  ");
  EXPECT_EQ(r.substr(26 + 48, 8), "00000100");
  // Ten name characters instead of 24 make the record 14 shorter.
  EXPECT_EQ(r.size(), 130u - 14u);
}

TEST(ScaleRecord, NameCutAt24) {
  std::string r = ScaleRecord(ScaleLayout::kStandard, false, "2800001",
                              "abcdefghijklmnopqrstuvwxyz0123", 1);
  // Only 24 of the 30 characters are kept, and the blanks still start at offset 40.
  EXPECT_EQ(r.substr(16, 24), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(r.substr(40, 48), std::string(48, ' '));
}

// A control byte of the name or the look-up number would split the record
// (LF, CR) or end the file early (0x1A) for the scale program: each is a blank.
TEST(ScaleRecord, ControlBytesBecomeBlanksAndTheRecordKeepsItsLength) {
  const std::string name("Ser\r\ngouda\0\x1A\t\x1F \xBE", 16);
  for (ScaleLayout layout : {ScaleLayout::kStandard, ScaleLayout::kOld}) {
    // Characters 4 to 7 of this code begin with the LF, so the look-up number starts with a blank.
    const std::string r = ScaleRecord(layout, false, "281\n234", name, 1);
    EXPECT_EQ(r.substr(9, 4), " 234");
    EXPECT_EQ(r.substr(16, 16), "Ser  gouda     Z");
    // Sixteen name bytes instead of 24 shorten both layouts by 8.
    EXPECT_EQ(r.size(), layout == ScaleLayout::kOld ? 132u - 8u : 130u - 8u);
    // The first CR, LF, NUL or 0x1A found in the record must be the CR of its own line end.
    EXPECT_EQ(r.find_first_of(std::string("\r\n\0\x1A", 4)), r.size() - 2) << "only the line end";
  }
  // Control bytes become blanks when the record is built, not inside PlainCapitals.
  EXPECT_EQ(PlainCapitals(std::string("a\nb", 3)), std::string("a\nb", 3))
      << "the letter routine alone keeps them";
}

TEST(PriceField, RoundingAndOverflow) {
  struct Case {
    double price;
    const char* field;
  } cases[] = {
      {12.35, "001235"},   {0.01, "000001"},    {9999.99, "999999"}, {10000.00, "******"},
      {12.345, "001235"},  {1.005, "000101"},   {0.004, "000000"},   {9999.994, "999999"},
      {9999.995, "******"}, {123456.78, "******"}, {5, "000500"},
  };
  // 12.345 times 100 is 1234.5 on 16 significant digits and rounds up to 1235. 1.005 gives 101 in
  // the same way. 9999.995 reaches 1000000, which is seven digits, so the field becomes asterisks.
  for (const auto& c : cases) EXPECT_EQ(PriceField(c.price), c.field) << c.price;
}

// PriceFits must say exactly what the field shows, the rounding edge included.
TEST(PriceFits, AgreesWithThePriceFieldAroundTheEdge) {
  for (double price : {0.01, 8999.99, 9998.999, 9999.0, 9999.99, 9999.994, 9999.995, 10000.0, 1e9})
    EXPECT_EQ(PriceFits(price), PriceField(price).find('*') == std::string::npos) << price;
  EXPECT_TRUE(PriceFits(9999.994));
  EXPECT_FALSE(PriceFits(9999.995));
}

TEST(ZeroPadPrice, BlanksBecomeZerosOthersStay) {
  EXPECT_EQ(ZeroPadPrice("  1235"), "001235");
  EXPECT_EQ(ZeroPadPrice("******"), "******");
  EXPECT_EQ(ZeroPadPrice("      "), "000000");
  // Only the first six characters, "12 4 6", are used, and their two blanks become zeros.
  EXPECT_EQ(ZeroPadPrice("12 4 6xx"), "120406");
}

TEST(PlainCapitals, EveryPolishLetterBothCases) {
  // Ą ą Ć ć Ę ę Ł ł Ń ń Ó ó Ś ś Ż ż Ź ź
  std::string in = "\xA4\xA5\x8F\x86\xA8\xA9\x9D\x88\xE3\xE4\xE0\xA2\x97\x98\xBD\xBE\x8D\xAB";
  EXPECT_EQ(PlainCapitals(in), "AACCEELLNNOOSSZZZZ");
  // Other bytes, plain lower-case letters and other CP852 letters stay.
  std::string other = "abc XYZ 09 \x81\x84\x94\xFF";
  EXPECT_EQ(PlainCapitals(other), other);
  // Plain letters next to a replaced letter keep their case.
  EXPECT_EQ(PlainCapitals("\x88\xA5ka"), "LAka");
}

TEST(IsExported, TheThreeConditions) {
  struct Case {
    const char* code;
    double price;
    bool exported;
  } cases[] = {
      {"2801234      ", 1, true},   {"2812345", 0.01, true},    {"280123       ", 1, false},
      {"28012345     ", 1, false},  {" 2801234     ", 1, false}, {"2901234      ", 1, false},
      {"2801234      ", 0, false},  {"2801234      ", -3, false}, {"5901234123457", 1, false},
      {"", 1, false},               {"28", 1, false},
  };
  // The false cases cover a trimmed length of 6 or 8, a leading blank, a prefix other than "28", a
  // price of zero or below, a 13-character code, and codes too short to hold a prefix and a
  // number.
  for (const auto& c : cases) EXPECT_EQ(IsExported(c.code, c.price), c.exported) << c.code;
}

TEST(LookupNumber, CharactersFourToSeven) {
  EXPECT_EQ(LookupNumber("2812345      "), "2345");
  EXPECT_EQ(LookupNumber("2801234"), "1234");
  // A four-character code fills only one of the four look-up places; the other three are blanks.
  EXPECT_EQ(LookupNumber("2801"), "1   ");
}

}  // namespace
}  // namespace skelbo2::app
