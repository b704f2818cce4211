/*
 * Tests key expressions against a five-field schema with the alias "as" and a fixed fake record.
 * The first test runs a table of expressions, checking each value and each compiled kind. The rest
 * cover refused texts and nesting limits, single-field recognition through qualifiers, and
 * KeyBytes output compared with the testkit's index key helpers.
 */
#include "tables/key_expr.h"

#include <gtest/gtest.h>

#include "testkit/ntx_writer.h"

namespace skelbo2::tables {
namespace {

using core::Value;
using core::ValueKind;

// Serves fields from values by index; recno 7 is what the RECNO() case expects.
class FakeRecord : public RecordView {
 public:
  std::vector<Value> values;
  bool deleted = false;
  uint32_t recno = 7;
  Value Field(size_t i) override { return values[i]; }
  bool Deleted() override { return deleted; }
  uint32_t RecNo() override { return recno; }
};

// The alias is lower case to show that alias matching ignores case; field names are upper case, as
// FieldRef requires.
ExprSchema Schema() {
  return {"as",
          {{"KOD13", ValueKind::kText}, {"NAZWA", ValueKind::kText}, {"CENA2", ValueKind::kNumber},
           {"DATA", ValueKind::kDate}, {"AKTYWNY", ValueKind::kLogical}}};
}

// CENA2 is negative, so the STR, IIF and comparison cases exercise the sign.
FakeRecord Record() {
  FakeRecord r;
  r.values = {Value("2800123      "), Value("Ser \xBE\xA2\x88ty  "), Value::Num(-12.5, 10, 2),
              Value(core::Date::FromYmd(2026, 3, 5)), Value(true)};
  return r;
}

TEST(KeyExprTest, Evaluates) {
  struct Case { const char* expr; Value want; };
  const Case cases[] = {
      {"KOD13", Value("2800123      ")},
      {"field->kod13", Value("2800123      ")},
      {"_FIELD -> KOD13", Value("2800123      ")},
      {"AS->KOD13", Value("2800123      ")},
      {"UPPER(NAZWA)", Value("SER \xBD\xE0\x9DTY  ")},
      {"LOWER('AbC')", Value("abc")},
      {"STR(CENA2)", Value("    -12.50")},
      {"STR(CENA2,6)", Value("   -13")},
      {"STR(CENA2,8,1)", Value("   -12.5")},
      {"DTOS(DATA)+KOD13", Value("202603052800123      ")},
      {"SUBSTR(KOD13,3,3)", Value("001")},
      {"SUBSTR(KOD13,-6)", Value("      ")},
      {"SUBSTR(KOD13,99)", Value("")},
      {"LEFT(KOD13,2)+RIGHT('abc',2)", Value("28bc")},
      {"TRIM(KOD13)+'|'", Value("2800123|")},
      {"LTRIM('  a ')+ALLTRIM('  b  ')", Value("a b")},
      {"PADR('ab',4,'.')+PADL('ab',4)+PADR('abcdef',3)", Value("ab..  ababc")},
      {"'ab  '-'cd'", Value("abcd  ")},
      {"VAL('12.50')+1", Value::Num(13.5, 10, 2)},
      {"CENA2 < 0 .AND. .NOT. DELETED() .OR. .F.", Value(true)},
      {"!AKTYWNY", Value(false)},
      {"KOD13 = '28'", Value(true)},
      {"KOD13 == '28'", Value(false)},
      {"'01' $ KOD13", Value(true)},
      {"STR(RECNO(),3)", Value("  7")},
      {"IIF(CENA2>0,'+','-')", Value("-")},
      {"(2+3)*4/0", Value::Num(0, 10, 0)},
      {"DATA+1-DATA", Value::Num(1, 10, 0)},
  };
  // Each case compiles again and gets a fresh record. The kind check confirms that the
  // compile-time type agrees with the evaluated value.
  for (const Case& c : cases) {
    auto e = KeyExpr::Compile(c.expr, Schema());
    ASSERT_TRUE(e) << c.expr;
    FakeRecord r = Record();
    EXPECT_EQ(e->Eval(r), c.want) << c.expr;
    EXPECT_EQ(e->kind(), c.want.kind()) << c.expr;
  }
}

TEST(KeyExprTest, RefusesWhatItDoesNotKnow) {
  // These fail in different places: characters outside the token set ('&', '{', ':'), an unknown
  // function or qualifier, type mismatches, a wrong argument count, leftover tokens, and unclosed
  // parentheses or quotes.
  for (const char* bad : {"", "NOSUCH", "M->KOD13", "OTHER->KOD13", "KOD13+", "UPPER(CENA2)",
                          "KOD13+CENA2", "RUN('rm -rf /')", "&macro", "{|| KOD13}", "'open",
                          "STR()", "STR(1,2,3,4)", "KOD13 KOD13", ".XOR.", "a := 1", "KOD13[1]",
                          "IIF(.T.,1,'a')", "((((((KOD13"}) {
    EXPECT_FALSE(KeyExpr::Compile(bad, Schema())) << bad;
  }
  // Deep nesting is refused, not a stack overflow.
  EXPECT_FALSE(KeyExpr::Compile(std::string(5000, '(') + "1" + std::string(5000, ')'), Schema()));
  // Chained unary minus is caught by the depth guard in Unary rather than recursing 5000 times.
  EXPECT_FALSE(KeyExpr::Compile(std::string(5000, '-') + "1", Schema()));
}

TEST(KeyExprTest, SingleFieldIsRecognised) {
  EXPECT_EQ(KeyExpr::Compile("kod13", Schema())->single_field(), 0u);
  // The tokenizer skips the blanks around "->" and upper-cases both names.
  EXPECT_EQ(KeyExpr::Compile(" As -> Nazwa ", Schema())->single_field(), 1u);
  // Qualifiers may follow one another, each of them FIELD, _FIELD or the alias.
  EXPECT_EQ(KeyExpr::Compile("FIELD->AS->KOD13", Schema())->single_field(), 0u);
  EXPECT_EQ(KeyExpr::Compile("_field -> as -> nazwa", Schema())->single_field(), 1u);
  EXPECT_FALSE(KeyExpr::Compile("FIELD->OTHER->KOD13", Schema()));
  EXPECT_FALSE(KeyExpr::Compile("AS->UPPER(NAZWA)", Schema()));
  EXPECT_FALSE(KeyExpr::Compile("UPPER(NAZWA)", Schema())->single_field());
}

TEST(KeyExprTest, KeyBytesMatchTheIndexWriters) {
  for (double v : {0.0, 1.0, 12.35, -12.35, -0.5, 99999.99, -99999.99, 1234567.0}) {
    // For each value, including zero, both signs and a number too wide for ten characters, the
    // bytes must equal the testkit's reference keys.
    EXPECT_EQ(KeyBytes(Value::Num(v, 10, 2), 10, 2), testkit::NtxNumKey(v, 10, 2)) << v;
  }
  // "  -5" -> "00-5" -> "0005" -> every digit d becomes 92 - d
  EXPECT_EQ(KeyBytes(Value::Num(-5), 4, 0), ",,,'");
  // Flipped digits sort larger magnitudes first, so -20 comes before -3, and every negative comes
  // before zero.
  EXPECT_LT(KeyBytes(Value::Num(-20), 6, 0), KeyBytes(Value::Num(-3), 6, 0));
  EXPECT_LT(KeyBytes(Value::Num(-3), 6, 0), KeyBytes(Value::Num(0), 6, 0));
  EXPECT_EQ(KeyBytes(Value("ab"), 4, 0), "ab  ");
  EXPECT_EQ(KeyBytes(Value("abcdef"), 4, 0), "abcd");
  EXPECT_EQ(KeyBytes(Value(core::Date::FromYmd(2026, 1, 2)), 8, 0), testkit::NtxDateKey("20260102"));
  EXPECT_EQ(KeyBytes(Value(true), 1, 0), "T");
}

}  // namespace
}  // namespace skelbo2::tables
