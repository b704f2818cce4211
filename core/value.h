// The values the program computes with: text, number, date, logical and nil.
//
// Text is bytes of code page 852, never UTF-8. A number is a double that
// carries the display width and decimals it was read or declared with, since
// every number the program shows or stores is formatted in a width (see
// number_format.h). A date is a day number; the empty date is a value of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace skelbo2::core {

struct Number {
  double value = 0;
  int width = 10;    // display width, sign and point included
  int decimals = 0;  // digits after the point
  friend bool operator==(const Number&, const Number&) = default;
};

// A calendar date as a Julian day number; 0 is the empty date.
class Date {
 public:
  Date() = default;
  static Date FromYmd(int year, int month, int day);  // empty when not a real date
  static Date FromDayNumber(int32_t jd) { Date d; d.jd_ = jd; return d; }
  bool empty() const { return jd_ == 0; }
  int32_t day_number() const { return jd_; }
  int year() const;
  int month() const;
  int day() const;
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  int32_t jd_ = 0;
};

enum class ValueKind { kNil, kText, kNumber, kDate, kLogical };

class Value {
 public:
  Value() = default;
  Value(std::string text) : v_(std::move(text)) {}          // NOLINT: implicit by design
  Value(std::string_view text) : v_(std::string(text)) {}   // NOLINT
  Value(const char* text) : v_(std::string(text)) {}        // NOLINT
  Value(Number n) : v_(n) {}                                // NOLINT
  Value(Date d) : v_(d) {}                                  // NOLINT
  Value(bool b) : v_(b) {}                                  // NOLINT
  static Value Num(double v, int width = 10, int decimals = 0) { return Number{v, width, decimals}; }

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool is_nil() const { return kind() == ValueKind::kNil; }
  bool is_text() const { return kind() == ValueKind::kText; }
  bool is_number() const { return kind() == ValueKind::kNumber; }
  bool is_date() const { return kind() == ValueKind::kDate; }
  bool is_logical() const { return kind() == ValueKind::kLogical; }

  // Accessors: the value when of that kind, else the kind's empty value.
  const std::string& text() const;
  double number() const;
  const Number& num() const;
  Date date() const;
  bool logical() const;

  // One letter per kind, as the error report names argument types:
  // C text, N number, D date, L logical, U nil.
  char type_letter() const;
  // The value as display text: numbers in their width, dates "dd.mm.yyyy",
  // logicals ".T."/".F.", nil "NIL".
  std::string ToDisplay() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, std::string, Number, Date, bool> v_;
};

}  // namespace skelbo2::core
