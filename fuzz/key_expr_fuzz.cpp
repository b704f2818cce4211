// The key-expression compiler alone, on any text an index header may carry.
// Must hold: the text compiles or is refused (never a crash or a hang);
// a compiled expression evaluates, on records with ordinary and extreme
// values, to a value of the kind it announced; its key bytes have exactly the
// key size asked for; a single-field expression names a field of the schema.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/value.h"
#include "fuzz/fuzz_support.h"
#include "tables/key_expr.h"

namespace {

using skelbo2::core::Value;
using skelbo2::core::ValueKind;
using skelbo2::tables::ExprSchema;
using skelbo2::tables::KeyExpr;

struct Record : skelbo2::tables::RecordView {
  bool extreme = false;
  Value Field(size_t i) override {
    switch (i) {
      case 0: return Value(extreme ? std::string(254, '\xA5') : std::string("2810001      "));
      case 1: return extreme ? Value::Num(-9999999999.99, 13, 2) : Value::Num(12.5, 10, 2);
      case 2: return extreme ? Value(skelbo2::core::Date()) : Value(skelbo2::core::Date::FromYmd(2026, 1, 31));
      case 3: return Value(!extreme);
      default: return Value(std::string(extreme ? "" : "Ser zolty"));
    }
  }
  bool Deleted() override { return extreme; }
  uint32_t RecNo() override { return extreme ? std::numeric_limits<uint32_t>::max() : 7; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  static const ExprSchema schema{"AS", {{"KOD13", ValueKind::kText},
                                        {"CENA2", ValueKind::kNumber},
                                        {"DATA", ValueKind::kDate},
                                        {"AKT", ValueKind::kLogical},
                                        {"NAZWA", ValueKind::kText}}};
  const std::string_view text = skelbo2::fuzz::Bytes(data, size);
  auto expr = KeyExpr::Compile(text, schema);
  if (!expr) return 0;
  if (auto field = expr->single_field()) FUZZ_CHECK(*field < schema.fields.size());
  for (bool extreme : {false, true}) {
    Record record;
    record.extreme = extreme;
    const Value v = expr->Eval(record);
    FUZZ_CHECK(v.kind() == expr->kind());
    for (int key_size : {1, 8, 13, 100, 256}) {
      FUZZ_CHECK(skelbo2::tables::KeyBytes(v, key_size, 2).size() == static_cast<size_t>(key_size));
    }
    (void)v.ToDisplay();
  }
  return 0;
}
