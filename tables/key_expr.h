// Index key expressions: a small expression language compiled against a table.
//
// Index files store the expression that computes each record's key, written
// by the suite's other programs (usually a field name such as "KOD13", at
// times UPPER(NAZWA) or STR(CENA2,10,2)+KOD13). We compile it ourselves; an
// expression that uses anything outside this language does not compile, so
// nothing stored in an index file can make the program run code of any kind.
//
// The language:
//   operands   field names, optionally qualified as FIELD->, _FIELD-> or the
//              table's alias->; 'text', "text" and [text] literals; numbers;
//              .T. .F. (.Y. .N.)
//   operators  + - on texts (the minus moves the left text's trailing blanks to
//              the end), numbers and dates; * and / on numbers (a division by
//              zero gives 0); comparisons = == != <> # < <= > >= and $ (is
//              contained in); .AND. .OR. .NOT. !; parentheses
//   functions  UPPER LOWER STR(n[,len[,dec]]) DTOS DTOC SUBSTR LEFT RIGHT TRIM
//              RTRIM LTRIM ALLTRIM PADR PADL VAL DELETED() RECNO() IIF
// Text "=" is the suite's prefix comparison (the left text begins with the
// right one); "==" compares whole texts. Types are checked when compiling, so
// evaluating a compiled expression cannot fail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace skelbo2::tables {

// What the compiler may refer to: the table's alias and its fields in order.
struct ExprField {
  std::string name;  // upper case
  core::ValueKind kind = core::ValueKind::kText;
};
struct ExprSchema {
  std::string alias;  // compared without regard to case
  std::vector<ExprField> fields;
};

// The record an expression is evaluated on.
class RecordView {
 public:
  virtual ~RecordView() = default;
  virtual core::Value Field(size_t index) = 0;  // 0-based, as in ExprSchema::fields
  virtual bool Deleted() = 0;
  virtual uint32_t RecNo() = 0;
};

class KeyExpr {
 public:
  // Compiles text; empty when it does not belong to the language, names an
  // unknown field or alias, or mixes types.
  static std::optional<KeyExpr> Compile(std::string_view text, const ExprSchema& schema);

  KeyExpr(KeyExpr&&) noexcept;
  KeyExpr& operator=(KeyExpr&&) noexcept;
  ~KeyExpr();

  core::Value Eval(RecordView& record) const;
  core::ValueKind kind() const;
  // The field's index when the whole expression is one (qualified) field name.
  std::optional<size_t> single_field() const;

  struct Node;

 private:
  explicit KeyExpr(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

// The key bytes of a value, exactly key_size long: texts padded with blanks
// or cut, dates YYYYMMDD, logicals "T"/"F", numbers formatted in key_size with
// key_decimals and leading blanks turned into "0"; for a negative number the
// sign becomes "0" too and every digit d is replaced by the character
// 92 - d, so that negatives sort first and larger magnitudes before smaller.
std::string KeyBytes(const core::Value& value, int key_size, int key_decimals);

// Upper and lower case of code page 852 text: ASCII and the Polish letters.
std::string UpperCp852(std::string_view text);
std::string LowerCp852(std::string_view text);

}  // namespace skelbo2::tables
