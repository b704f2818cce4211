// Damaged tables, indexes and key expressions, bytes chosen at random from a
// fixed seed: the engine must report them or read around them, never crash,
// never hang and never ask for unbounded memory. Bounded and deterministic,
// so it runs with the other unit tests.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tables/dbf_format.h"
#include "tables/key_expr.h"
#include "tables/table_test_util.h"
#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::tables {
namespace {

using testing::TablesTest;

const std::vector<testkit::DbfField> kFields = {
    {"KOD13", 'C', 13}, {"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}, {"DATA", 'D', 8}, {"AKT", 'L', 1}};

std::vector<testkit::DbfRow> Rows(int n) {
  std::vector<testkit::DbfRow> rows;
  for (int i = 1; i <= n; ++i) {
    rows.push_back({{"28" + std::to_string(10000 + 37 * (n - i)), "towar " + std::to_string(i),
                     std::to_string(i) + ".25", "20260131", i % 2 ? "T" : "F"},
                    i % 7 == 0});
  }
  return rows;
}

// Overwrites a few bytes of s (from `from` on) with random ones; now and then
// a byte that the parsers treat specially.
void Mutate(std::string& s, size_t from, std::mt19937& rng) {
  if (s.size() <= from) return;
  std::uniform_int_distribution<size_t> where(from, s.size() - 1);
  std::uniform_int_distribution<int> count(1, 8), byte(0, 255), pick(0, 9);
  static const char kSpecial[] = {'\0', '\x0D', '\x1A', '\xFF', '*', ' '};
  for (int n = count(rng); n > 0; --n) {
    int p = pick(rng);
    s[where(rng)] = p < 3 ? kSpecial[byte(rng) % sizeof kSpecial] : static_cast<char>(byte(rng));
  }
}

// Reads every field of every record in the table's order, as the export does.
size_t ReadAll(Table& t, size_t limit) {
  size_t seen = 0;
  for (t.GoTop(); !t.Eof() && seen < limit; t.Skip()) {
    for (size_t i = 1; i <= t.fields().size(); ++i) (void)t.FieldGet(static_cast<int>(i)).ToDisplay();
    ++seen;
  }
  return seen;
}

TEST(CorruptInput, RandomHeadersAndRecordsParseOrAreRefused) {
  const std::string good = testkit::DbfBytes(kFields, Rows(3));
  std::mt19937 rng(20260131);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = good;
    Mutate(bytes, 0, rng);
    if (round % 4 == 0) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
    auto header = ParseDbfHeader(bytes);
    if (!header) continue;
    std::string_view rest = std::string_view(bytes).substr(std::min<size_t>(bytes.size(), kDbfHeaderSize));
    auto fields = ParseDbfFields(rest, DescriptorSlots(*header));
    if (!fields) continue;
    ASSERT_FALSE(fields->empty());
    const uint32_t length = RecordLength(*fields);
    std::string record = BlankRecord(*fields, length);
    ASSERT_EQ(record.size(), length);
    for (char& c : record) c = static_cast<char>(byte(rng));
    for (const DbfField& f : *fields) {
      ASSERT_LE(f.offset + f.length, length);
      core::Value v = DecodeField(f, std::string_view(record).substr(f.offset, f.length));
      (void)v.ToDisplay();
      std::string out(f.length, '\0');
      (void)EncodeField(f, v, out.data());
      (void)EncodeField(f, BlankValue(f), out.data());
    }
  }
}

class CorruptFiles : public TablesTest {};

TEST_F(CorruptFiles, RandomTablesOpenOrAreReportedAndWalkToTheirEnd) {
  const std::string good = testkit::DbfBytes(kFields, Rows(12));
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    Mutate(bytes, 0, rng);
    if (round % 5 == 0) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
    testkit::WriteFileBytes(Path("as.dbf"), bytes);
    errors_.clear();
    if (!wa().Use("as", "", true)) {
      ASSERT_TRUE(wa().net_error()) << "round " << round;
      ASSERT_FALSE(errors_.empty()) << "round " << round;
      continue;
    }
    Table& t = *wa().Current();
    EXPECT_LE(ReadAll(t, 1000), t.RecCount()) << "round " << round;
    wa().Close();
  }
}

TEST_F(CorruptFiles, RandomIndexPagesEndTheWalkOrAreReadAround) {
  const std::vector<testkit::DbfRow> rows = Rows(60);
  testkit::WriteDbf(Path("as.dbf"), kFields, rows);
  std::vector<testkit::NtxEntry> entries;
  for (size_t i = 0; i < rows.size(); ++i) {
    entries.push_back({testkit::NtxCharKey(rows[i].values[0], 13), static_cast<uint32_t>(i + 1)});
  }
  testkit::NtxOptions o;
  o.key_expr = "KOD13";
  o.key_size = 13;
  o.max_keys_per_page = 3;  // a deep tree: many pages to damage
  const std::string good = testkit::NtxBytes(entries, o);
  std::mt19937 rng(11);
  for (int round = 0; round < 600; ++round) {
    std::string bytes = good;
    // Mostly the pages; every fourth round the header as well.
    Mutate(bytes, round % 4 == 0 ? 0 : 1024, rng);
    if (round % 6 == 0) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
    testkit::WriteFileBytes(Path("as.ntx"), bytes);
    errors_.clear();
    Table& t = Open("as");
    (void)t.OrderListAdd("as");
    // However damaged, a walk ends: a tree that runs in circles is cut off
    // by the depth limit or by its pages being corrupt.
    size_t seen = ReadAll(t, 100000);
    EXPECT_LT(seen, 100000u) << "round " << round;
    // Moving elsewhere and going on makes the index search for the record.
    t.GoTo(1 + round % 60);
    for (int i = 0; i < 5 && !t.Eof(); ++i) t.Skip();
    wa().Close();
  }
}

TEST(CorruptInput, RandomKeyExpressionsCompileOrAreRefused) {
  ExprSchema schema{"AS", {{"KOD13", core::ValueKind::kText},
                           {"CENA2", core::ValueKind::kNumber},
                           {"DATA", core::ValueKind::kDate},
                           {"AKT", core::ValueKind::kLogical}}};
  struct Rec : RecordView {
    core::Value Field(size_t i) override {
      switch (i) {
        case 0: return core::Value("2810001      ");
        case 1: return core::Value::Num(-12.5, 10, 2);
        case 2: return core::Value(core::Date::FromYmd(2026, 1, 31));
        default: return core::Value(true);
      }
    }
    bool Deleted() override { return false; }
    uint32_t RecNo() override { return 7; }
  } rec;
  static const char* kPieces[] = {
      "KOD13", "CENA2", "DATA", "AKT", "FIELD->", "_FIELD->", "AS->", "X->", "UPPER(", "LOWER(", "STR(",
      "DTOS(", "SUBSTR(", "LEFT(", "RIGHT(", "TRIM(", "ALLTRIM(", "PADR(", "PADL(", "VAL(", "DELETED()",
      "RECNO()", "IIF(", ")", "(", ",", "+", "-", "*", "/", "=", "==", "<", ">=", "$", ".AND.", ".OR.",
      ".NOT.", "!", ".T.", "'ab'", "\"x\"", "[y]", "0", "1", "-3", "10", "2.50", "65535", "-99999", " ",
      "'", "[", ".", "->", "\x01", "\xA5"};
  std::mt19937 rng(3);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1), count(1, 24);
  int compiled = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    for (size_t n = count(rng); n > 0; --n) text += kPieces[piece(rng)];
    if (text.size() > 255) text.resize(255);
    auto expr = KeyExpr::Compile(text, schema);
    if (!expr) continue;
    ++compiled;
    core::Value v = expr->Eval(rec);
    EXPECT_EQ(v.kind(), expr->kind()) << text;
    std::string key = KeyBytes(v, 20, 2);
    EXPECT_EQ(key.size(), 20u) << text;
  }
  EXPECT_GT(compiled, 100) << "the fuzz should reach the evaluator too";
}

}  // namespace
}  // namespace skelbo2::tables
