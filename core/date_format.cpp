/*
 * Converts a Date to its screen text and to its eight-digit file text, and reads the file text
 * back, with blank text standing for the empty date.
 */
#include "core/date_format.h"

#include <cstdio>

namespace skelbo2::core {

std::string FormatDate(Date d) {
  if (d.empty()) return "  .  .    ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day(), d.month(), d.year());
  return buf;
}

std::string DateToDtos(Date d) {
  if (d.empty()) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return buf;
}

Date DateFromDtos(std::string_view text) {
  // Only the first eight characters are read; fewer than eight, or any non-digit among them such
  // as a blank, give the empty date.
  if (text.size() < 8) return Date();
  int v[3] = {0, 0, 0};
  const int len[3] = {4, 2, 2};
  size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < len[k]; ++i, ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return Date();
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  return Date::FromYmd(v[0], v[1], v[2]);
}

}  // namespace skelbo2::core
