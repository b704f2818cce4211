#include "core/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using skelbo2::core::FormatNumber;
using skelbo2::core::ParseNumber;
using skelbo2::core::RoundHalfUp;
using skelbo2::core::TwoDigitNumber;

TEST(FormatNumber, RoundsHalfUpAtSixteenDigitsAndAligns) {
  struct Case {
    double value;
    int width, decimals;
    const char* want;
  } cases[] = {
      {1234.4999999999998, 6, 0, "  1235"},  // held below the half, stands for 1234.5
      {12.345 * 100, 6, 0, "  1235"},
      {12.35 * 100, 6, 0, "  1235"},
      {0.01 * 100, 6, 0, "     1"},
      {9999.99 * 100, 6, 0, "999999"},
      {999999.5, 6, 0, "******"},
      {10000.00 * 100, 6, 0, "******"},
      {2.5, 3, 0, "  3"},
      {-2.5, 3, 0, " -3"},                   // halves away from zero
      {12.345, 10, 2, "     12.35"},
      {0.005, 4, 2, "0.01"},
      {1.0 / 3, 8, 4, "  0.3333"},
      {-0.001, 5, 2, " 0.00"},               // no negative zero
      {0, 10, 2, "      0.00"},
      {123456789012.0, 10, 0, "**********"},
      {99.999, 5, 2, "*****"},               // rounds to 100.00: does not fit
      {1e20, 0, 0, "100000000000000000000"},
      {7, 0, 2, "7.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), c.want)
        << c.value << " w" << c.width << " d" << c.decimals;
}

// Texts the formatter gave before it moved from printf and strtod to
// std::to_chars and std::from_chars: carries through every digit, halves on
// both sides, 16 significant digits, numbers longer than any stack buffer,
// the smallest doubles, values that are not numbers.
TEST(FormatNumber, KeepsTheFormerTextOnATableOfValues) {
  struct Case {
    double value;
    int width, decimals;
    const char* want;
  } cases[] = {
      {999.995, 8, 2, " 1000.00"},
      {-999.995, 8, 2, "-1000.00"},
      {9.5, 1, 0, "*"},
      {99999.5, 0, 0, "100000"},
      {0.125, 0, 2, "0.13"},
      {-0.125, 6, 2, " -0.13"},
      {1e15 + 0.5, 0, 0, "1000000000000000"},
      {123456789.123456789, 0, 9, "123456789.123456800"},
      {1e-300, 0, 3, "0.000"},
      {5e-324, 0, 20, "0.00000000000000000000"},
      {-1e-300, 0, 2, "0.00"},
      {1e300, 0, 0, nullptr},  // "1" and 300 zeros
      {-1.5e22, 0, 1, "-15000000000000000000000.0"},
      {0.1 + 0.2, 0, 17, "0.30000000000000000"},
      {2.675, 6, 2, "  2.68"},
      {1.0 / 3 * 3, 4, 1, " 1.0"},
      {299.99 * 100, 6, 0, " 29999"},
      {4.35 * 100, 6, 0, "   435"},
      {0.07 * 100, 6, 0, "     7"},
      {1234.565, 12, 2, "     1234.57"},
      {65535.0, 3, 0, "***"},
      {-0.0, 5, 2, " 0.00"},
      {std::numeric_limits<double>::infinity(), 6, 0, "     0"},
      {std::numeric_limits<double>::quiet_NaN(), 4, 1, " 0.0"},
  };
  for (const Case& c : cases) {
    const std::string want = c.want ? c.want : "1" + std::string(300, '0');
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), want)
        << c.value << " w" << c.width << " d" << c.decimals;
  }
}

TEST(FormatNumber, RoundHalfUpGivesTheSameDecision) {
  EXPECT_EQ(RoundHalfUp(1234.4999999999998, 0), 1235);
  EXPECT_EQ(RoundHalfUp(9.6, 0), 10);
  EXPECT_DOUBLE_EQ(RoundHalfUp(1.005, 2), 1.01);
  EXPECT_EQ(RoundHalfUp(-0.5, 0), -1);
}

namespace {

// The digits and exponent as to_chars writes them in scientific form with 15
// decimals: the reference the integer computation must match exactly.
std::string ByToChars(double x) {
  char sci[40];
  auto done = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 15);
  std::string text(sci, done.ptr);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  return digits + " e" + std::to_string(std::stoi(text.substr(e + 1)));
}

std::string ByDigits(double x) {
  char digits[16];
  const int exp10 = skelbo2::core::SixteenSignificantDigits(x, digits);
  return std::string(digits, 16) + " e" + std::to_string(exp10);
}

double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace

TEST(SixteenSignificantDigits, MatchesToCharsOnEdgesAndRandomValues) {
  std::vector<double> values = {0.0, 1e-5, 9.99999e-6, 1.0, 0.3, 12.345 * 100, 1234.4999999999998,
                                9.9999999999999999, 99999999999999.99, 999999999999999.9,
                                // ties at the 17th digit: to even, not away from zero
                                1234567890123456.5, 1234567890123457.5, 2251799813685247.5,
                                9007199254740991.0, 9007199254740992.0, 1e16, 1e300, 5e-324,
                                std::numeric_limits<double>::max()};
  for (int k = -6; k <= 16; ++k) {  // around every power of ten
    const double p = std::pow(10.0, k);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)});
  }
  for (int cents = 0; cents <= 200000; ++cents) values.push_back(cents / 100.0 * 100);  // prices
  std::mt19937_64 rng(852);
  for (int i = 0; i < 300000; ++i) {
    // Any bit pattern with an exponent from about 1e-7 to 1e17.
    const uint64_t exponent = 1000 + rng() % 80;
    values.push_back(FromBits((exponent << 52) | (rng() & ((uint64_t{1} << 52) - 1))));
  }
  for (double x : values) ASSERT_EQ(ByDigits(x), ByToChars(x)) << x;
}

TEST(ParseNumber, ReadsFieldText) {
  EXPECT_EQ(ParseNumber("     12.35"), 12.35);
  EXPECT_EQ(ParseNumber("    -3"), -3);
  EXPECT_EQ(ParseNumber("          "), 0);
  EXPECT_EQ(ParseNumber(""), 0);
  EXPECT_EQ(ParseNumber(" 1.5x9"), 1.5);
  EXPECT_EQ(ParseNumber("**********"), 0);
  // Signs and points on their own, as the former strtod-based parser took them.
  EXPECT_EQ(ParseNumber("+5"), 5);
  EXPECT_EQ(ParseNumber("+-5"), 0);
  EXPECT_EQ(ParseNumber("-.5"), -0.5);
  EXPECT_EQ(ParseNumber("5."), 5);
  EXPECT_EQ(ParseNumber("-."), 0);
  EXPECT_EQ(ParseNumber("1.2.3"), 1.2);
  EXPECT_EQ(ParseNumber("  00012.3400"), 12.34);
  EXPECT_TRUE(std::signbit(ParseNumber("-0")));
  EXPECT_EQ(ParseNumber("123456789012345678901234567890"), 1.2345678901234568e29);
}

TEST(ParseNumber, EqualsStrtodOnRandomFieldTexts) {
  // Field-like texts with up to 20 digits, some leading zeros, the point
  // anywhere: the short cut for few digits must give strtod's value to the bit.
  std::mt19937_64 rng(1250);
  for (int i = 0; i < 200000; ++i) {
    std::string text(rng() % 3, '0');
    const int length = 1 + static_cast<int>(rng() % 20);
    for (int d = 0; d < length; ++d) text.push_back(static_cast<char>('0' + rng() % 10));
    if (rng() % 4 != 0) text.insert(rng() % (text.size() + 1), ".");
    const double expected = std::strtod(text.c_str(), nullptr);
    const double got = ParseNumber(text);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
  EXPECT_EQ(ParseNumber("0.0000000000000000000001"), 1e-22);
  EXPECT_EQ(ParseNumber("999999999999999.9"), 999999999999999.9);
}

TEST(TwoDigitNumber, TwoCharacters) {
  struct Case {
    double n;
    const char* want;
  } cases[] = {{5, "05"},  {1, "01"},   {9, "09"},    {12, "12"}, {99, "99"},
               {0, "00"},  {100, "00"}, {1234, "00"}, {9.6, "10"}, {9.4, "09"},
               {-1, "-1"}, {-9, "-9"},  {-10, "**"},  {0.4, "00"}, {99.5, "00"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigitNumber(c.n), c.want) << c.n;
}
