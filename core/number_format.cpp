#include "core/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace skelbo2::core {
namespace {

constexpr int kSignificant = 16;

__extension__ typedef unsigned __int128 u128;

constexpr std::array<u128, 23> kPowersOfTen = [] {
  std::array<u128, 23> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

// The 16 significant digits of x (>= 0) correctly rounded, ties to even, as
// digits and the power of ten of the first: what to_chars writes in
// scientific form with 15 decimals. Worked out in integers for
// 1e-5 <= x < 2^53, the range of every amount and price; false elsewhere.
bool SixteenDigits(double x, char* mant, int& exp10) {
  if (!(x >= 1e-5 && x < 9007199254740992.0)) return false;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // x = m * 2^-shift exactly; in this range x is normal and shift is 0 to 69.
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  if (shift < 0) return false;
  constexpr uint64_t kLow = 1000000000000000;  // 10^15
  // x lies in [2^b, 2^(b+1)), so its power of ten is floor(b log10 2) or one
  // more; the loop below settles which.
  const int b = 52 - shift;
  int e = (b * 78913) >> 18;  // floor(b * log10 2) for |b| < 1000
  for (int attempt = 0; attempt < 2; ++attempt) {
    // N = x * 10^(15 - e), whose integer part must have 16 digits.
    const int scale = 15 - e;
    if (scale < 0 || scale > 21) return false;
    const u128 p = m * kPowersOfTen[scale];
    const u128 whole = shift == 0 ? p : p >> shift;
    if (whole < kLow) return false;  // not expected: the estimate is never high
    if (whole >= u128{kLow} * 10) {
      ++e;
      continue;
    }
    uint64_t n = static_cast<uint64_t>(whole);
    if (shift > 0) {
      const u128 rest = p - (whole << shift);
      const u128 half = u128{1} << (shift - 1);
      if (rest > half || (rest == half && (n & 1) != 0)) ++n;
    }
    if (n == kLow * 10) {  // 9.9999999999999999 -> 1.000000000000000e+1
      n = kLow;
      ++e;
    }
    for (int i = kSignificant - 1; i >= 0; --i) {
      mant[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    exp10 = e;
    return true;
  }
  return false;
}

// The same through to_chars, for any finite x; returns the digits written.
int SixteenDigitsByText(double x, char* mant, int& exp10) {
  char sci[40];
  const auto done =
      std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, kSignificant - 1);
  int mant_len = 0;
  const char* p = sci;
  for (; p != done.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && mant_len < kSignificant) mant[mant_len++] = *p;
  exp10 = 0;
  if (p != done.ptr) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, done.ptr, exp10);
  }
  return mant_len;
}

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
    char mant[kSignificant];
    const int mant_len = kSignificant;
    const int exp10 = SixteenSignificantDigits(std::fabs(value), mant);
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

int SixteenSignificantDigits(double x, char (&digits)[16]) {
  int exp10 = 0;
  if (!SixteenDigits(x, digits, exp10)) {
    const int n = SixteenDigitsByText(x, digits, exp10);
    std::fill(digits + n, digits + 16, '0');
  }
  return exp10;
}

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
  // Digits gathered as an integer on the way: with at most 15 of them and
  // at most 22 after the point, integer / 10^k is one correctly rounded
  // division of two exact doubles, the same value from_chars gives.
  uint64_t digits = 0;
  int counted = 0;
  int fraction = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (counted < 16) digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (counted > 0 || c != '0') ++counted;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return 0;
  const double value = counted <= 15 && fraction <= 22
                           ? static_cast<double>(digits) / static_cast<double>(kPowersOfTen[fraction])
                           : ParseDecimal(text.data() + start, text.data() + i);
  return sign == '-' ? -value : value;
}

std::string TwoDigitNumber(double n) {
  std::string s = FormatNumber(n, 2, 0);
  if (!s.empty() && s[0] == ' ') s = "0" + FormatNumber(n, 1, 0);
  if (n == 0 || n > 99) s = "00";
  return s;
}

}  // namespace skelbo2::core
