/*
 * Keeps a date as a Julian day number and turns it back into year, month and day with a full
 * conversion on each accessor call. Each Value accessor returns its kind's empty value when the
 * variant holds another kind, and display text goes through the number and date formatters.
 */
#include "core/value.h"

#include "core/date_format.h"
#include "core/number_format.h"

namespace skelbo2::core {
namespace {
// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
int32_t ToJdn(int y, int m, int d) {
  // a is 1 for January and February, which count as months 10 and 11 of a year starting in March,
  // so the leap day falls at its end; for 1 January 2026, a = 1, yy = 6825 and mm = 10.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
void FromJdn(int32_t jd, int& y, int& m, int& d) {
  int a = jd + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461;
  int e = c - 1461 * dd / 4;
  int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}
}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return Date();
  Date d;
  d.jd_ = ToJdn(year, month, day);
  // The round trip rejects days that rolled over: 31.02.2025 gives the day number of 3 March,
  // whose month differs, so the date comes back empty.
  if (d.year() != year || d.month() != month || d.day() != day) return Date();  // 31.02. etc.
  return d;
}

int Date::year() const {
  int y, m, d;
  FromJdn(jd_, y, m, d);
  return y;
}
int Date::month() const {
  int y, m, d;
  FromJdn(jd_, y, m, d);
  return m;
}
int Date::day() const {
  int y, m, d;
  FromJdn(jd_, y, m, d);
  return d;
}

const std::string& Value::text() const {
  static const std::string kEmpty;
  auto* s = std::get_if<std::string>(&v_);
  return s ? *s : kEmpty;
}
double Value::number() const { return num().value; }
const Number& Value::num() const {
  static const Number kZero{};
  auto* n = std::get_if<Number>(&v_);
  return n ? *n : kZero;
}
Date Value::date() const {
  auto* d = std::get_if<Date>(&v_);
  return d ? *d : Date();
}
bool Value::logical() const {
  auto* b = std::get_if<bool>(&v_);
  return b ? *b : false;
}

char Value::type_letter() const {
  switch (kind()) {
    case ValueKind::kText: return 'C';
    case ValueKind::kNumber: return 'N';
    case ValueKind::kDate: return 'D';
    case ValueKind::kLogical: return 'L';
    case ValueKind::kNil: break;
  }
  return 'U';
}

std::string Value::ToDisplay() const {
  switch (kind()) {
    case ValueKind::kText: return text();
    case ValueKind::kNumber: return FormatNumber(num().value, num().width, num().decimals);
    case ValueKind::kDate: return FormatDate(date());
    case ValueKind::kLogical: return logical() ? ".T." : ".F.";
    case ValueKind::kNil: break;
  }
  return "NIL";
}

}  // namespace skelbo2::core
