#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace skelbo2::core {
namespace {

constexpr int kSignificant = 16;

// The decimal digits of |value| cut to 16 significant digits, rounded half away
// from zero to `decimals` places, written as one run of digits: the integer
// part (no leading zeros, "0" for zero) and then exactly `decimals` fraction
// digits. No allocation for the usual widths; numbers whose digits do not fit
// the stack buffer use the heap.
class Decimal {
 public:
  Decimal(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) value = 0;
    negative_ = value < 0;
    // 16 significant digits, d.ddddddddddddddde±x, exact and locale-free.
    char sci[40];
    const auto done = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific,
                                    kSignificant - 1);
    char mant[kSignificant];
    int mant_len = 0;
    const char* p = sci;
    for (; p != done.ptr && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9' && mant_len < kSignificant) mant[mant_len++] = *p;
    int exp10 = 0;
    if (p != done.ptr) {
      ++p;
      if (*p == '+') ++p;
      std::from_chars(p, done.ptr, exp10);
    }
    // Digit i of mant has weight 10^(exp10 - i). Place the digits on a grid:
    // the integer digits, `decimals` fraction digits and one guard digit.
    const int int_len = exp10 + 1;  // integer digits (may be <= 0)
    const int int_digits = int_len > 0 ? int_len : 1;
    const size_t size = static_cast<size_t>(int_digits) + static_cast<size_t>(decimals) + 1;
    // One more in front for a carry out of the first digit.
    if (size + 1 > sizeof small_) big_.resize(size + 1);
    char* grid = (big_.empty() ? small_ : big_.data()) + 1;
    size_t n = 0;
    if (int_len > 0) {
      for (int i = 0; i < int_len; ++i) grid[n++] = i < mant_len ? mant[i] : '0';
    } else {
      grid[n++] = '0';
    }
    for (int j = 0; j <= decimals; ++j) {
      const int idx = int_len + j;
      grid[n++] = idx >= 0 && idx < mant_len ? mant[idx] : '0';
    }
    // Round on the guard digit (the first digit dropped), half away from zero.
    const char guard = grid[--n];
    size_t first_int = static_cast<size_t>(int_digits);
    if (guard >= '5') {
      size_t i = n;
      while (i > 0 && grid[i - 1] == '9') grid[--i] = '0';
      if (i > 0) {
        ++grid[i - 1];
      } else {
        *--grid = '1';
        ++n;
        ++first_int;
      }
    }
    // Leading zeros of the integer part go; one stays for zero.
    size_t lead = 0;
    while (lead + 1 < first_int && grid[lead] == '0') ++lead;
    digits_ = grid + lead;
    size_ = n - lead;
    int_size_ = first_int - lead;
    bool all_zero = true;
    for (size_t i = 0; i < size_; ++i) all_zero = all_zero && digits_[i] == '0';
    if (all_zero) negative_ = false;  // no "-0"
  }
  Decimal(const Decimal&) = delete;
  Decimal& operator=(const Decimal&) = delete;

  // "-123.45" into out (room for Length() bytes); returns the bytes written.
  size_t Write(char* out) const {
    char* p = out;
    if (negative_) *p++ = '-';
    for (size_t i = 0; i < int_size_; ++i) *p++ = digits_[i];
    if (size_ > int_size_) {
      *p++ = '.';
      for (size_t i = int_size_; i < size_; ++i) *p++ = digits_[i];
    }
    return static_cast<size_t>(p - out);
  }
  size_t Length() const { return (negative_ ? 1 : 0) + size_ + (size_ > int_size_ ? 1 : 0); }

 private:
  bool negative_ = false;
  char small_[72];
  std::vector<char> big_;
  const char* digits_ = nullptr;
  size_t size_ = 0;      // all digits
  size_t int_size_ = 0;  // of which the integer part
};

// Parses a decimal text without exponent, as strtod would, exactly.
double ParseDecimal(const char* first, const char* last) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) return std::strtod(std::string(first, last).c_str(), nullptr);
  return ptr == first ? 0 : value;
}

}  // namespace

std::string FormatNumber(double value, int width, int decimals) {
  const Decimal d(value, decimals);
  const size_t length = d.Length();
  if (width <= 0) {
    std::string text(length, ' ');
    d.Write(text.data());
    return text;
  }
  const size_t w = static_cast<size_t>(width);
  if (length > w) return std::string(w, '*');
  std::string text(w, ' ');
  d.Write(text.data() + (w - length));
  return text;
}

double RoundHalfUp(double value, int decimals) {
  const Decimal d(value, decimals);
  std::string text(d.Length(), ' ');
  d.Write(text.data());
  return ParseDecimal(text.data(), text.data() + text.size());
}

double ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  char sign = '+';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++];
  const size_t start = i;
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return 0;
  const double value = ParseDecimal(text.data() + start, text.data() + i);
  return sign == '-' ? -value : value;
}

}  // namespace skelbo2::core
