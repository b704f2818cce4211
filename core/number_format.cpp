#include "core/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace skelbo2::core {
namespace {

// The decimal digits of |value| cut to 16 significant digits, rounded half away
// from zero to `decimals` places: the integer part and the fraction digits.
struct Decimal {
  bool negative = false;
  std::string int_digits;   // no leading zeros, "0" for zero
  std::string frac_digits;  // exactly `decimals` digits
};

Decimal ToDecimal(double value, int decimals) {
  Decimal d;
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0;
  d.negative = value < 0;
  // 16 significant digits: d.ddddddddddddddde±x
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15e", std::fabs(value));
  std::string mant;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mant.push_back(*p);
  int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  // Digit i of mant has weight 10^(exp10 - i). Keep digits with weight >= 10^-decimals.
  // Place the digits on a fixed grid: integer part then `decimals` fraction digits.
  int int_len = exp10 + 1;  // number of integer digits (may be <= 0)
  std::string all;          // integer digits followed by fraction digits, unrounded, plus one guard
  if (int_len > 0) {
    for (int i = 0; i < int_len; ++i) all.push_back(i < static_cast<int>(mant.size()) ? mant[i] : '0');
  } else {
    all = "0";
  }
  int first_int_digits = static_cast<int>(all.size());
  // Fraction digits: position j (0-based after the point) has weight 10^-(j+1) = mant index int_len + j.
  for (int j = 0; j <= decimals; ++j) {
    int idx = int_len + j;
    all.push_back(idx >= 0 && idx < static_cast<int>(mant.size()) ? mant[idx] : '0');
  }
  // Round on the guard digit (the first digit dropped), half away from zero.
  char guard = all.back();
  all.pop_back();
  if (guard >= '5') {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[i] == '9') all[i--] = '0';
    if (i >= 0) {
      ++all[i];
    } else {
      all.insert(all.begin(), '1');
      ++first_int_digits;
    }
  }
  d.int_digits = all.substr(0, first_int_digits);
  d.frac_digits = all.substr(first_int_digits);
  size_t nz = d.int_digits.find_first_not_of('0');
  d.int_digits = nz == std::string::npos ? "0" : d.int_digits.substr(nz);
  if (d.int_digits == "0" && d.frac_digits.find_first_not_of('0') == std::string::npos)
    d.negative = false;  // no "-0"
  return d;
}

}  // namespace

std::string FormatNumber(double value, int width, int decimals) {
  Decimal d = ToDecimal(value, decimals);
  std::string text = d.negative ? "-" : "";
  text += d.int_digits;
  if (decimals > 0) text += "." + d.frac_digits;
  if (width <= 0) return text;
  if (static_cast<int>(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

double RoundHalfUp(double value, int decimals) {
  Decimal d = ToDecimal(value, decimals);
  std::string text = (d.negative ? "-" : "") + d.int_digits;
  if (!d.frac_digits.empty()) text += "." + d.frac_digits;
  return std::strtod(text.c_str(), nullptr);
}

double ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string digits;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits.push_back(text[i++]);
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      digits.push_back(c);
    } else {
      break;
    }
  }
  if (digits.empty() || digits == "-" || digits == "+" || digits == ".") return 0;
  return std::strtod(digits.c_str(), nullptr);
}

}  // namespace skelbo2::core
