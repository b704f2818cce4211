// Turning numbers into text, the one rule every screen and file uses.
//
// A number is rounded half away from zero to its decimals, with the decision
// taken on the value cut to 16 significant digits: 1234.4999999999998 (the
// double nearest 12.345 * 100) counts as 1234.5 and becomes 1235. The text is
// right-aligned in its width; when it does not fit, the width is filled with
// asterisks.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::core {

// The number rounded as described, in a width (blanks on the left) with the
// given decimals; width asterisks when it does not fit. width 0 or less gives
// the plain text without padding.
std::string FormatNumber(double value, int width, int decimals);

// The first 16 significant digits of x (finite, >= 0), correctly rounded with
// ties to even, and the power of ten of the first digit: x = 0 gives sixteen
// zeros and 0. The digits the rounding rule above decides on.
int SixteenSignificantDigits(double x, char (&digits)[16]);

// The number rounded half away from zero to decimals places, by the same
// 16-significant-digit rule (so RoundHalfUp(1234.4999999999998, 0) == 1235).
double RoundHalfUp(double value, int decimals);

// Parses a numeric field's ASCII text: leading blanks, optional minus sign,
// digits, a decimal point. All blanks (or nothing) is 0. Parsing stops at the
// first character that does not belong.
double ParseNumber(std::string_view text);

// The system's STR2: n as two characters, for the station's number in
// per-station file names. 1..9 give "01".."09", 10..99 themselves (rounded
// half up: 9.6 gives "10"), 0 and everything above 99 give "00", -1..-9 a
// minus sign and the digit, -10 and below "**".
std::string TwoDigitNumber(double n);

}  // namespace skelbo2::core
