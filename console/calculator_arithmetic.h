// The pop-up calculator's numbers: operand texts, their display form and the
// arithmetic, done in exact decimals.
//
// An operand is a text of 19 characters, right-aligned: an optional "-",
// digits, an optional "." and more digits ("                 12", "0.",
// "-0.666667"). Zero is 18 blanks and "0". A result that did not fit is 19
// "*", which counts as 0 wherever a value is taken.
//
// The arithmetic is exact: operands are read as decimal fractions, never as
// binary floating point, so 2 / 3 gives 0.666667 and 0.1 + 0.2 gives 0.3.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::console::calculator {

inline constexpr int kWidth = 19;  // operands, the entry line and the tape

// Zero as an operand: 18 blanks and "0".
std::string Zero();
// The text without its blanks, right-aligned in 19 characters (a longer text
// is kept whole).
std::string Operand(std::string_view text);

// The operand's numeric value is 0: zero itself, "0.", "0.00", "-", and any
// text containing "*" (a result that did not fit), or that is not an operand.
bool IsZero(std::string_view operand);
// The numeric value (0 in the cases above), for handing back to a field.
double Value(std::string_view operand);

// The display form (the system's _TR), at least 19 characters: the digits
// grouped in threes by single blanks, the integer part from the point
// leftwards, the decimals from the point rightwards ("1 234 567",
// "1.234 5", "12."), a "-" just before the first digit, right-aligned in 19.
// An operand containing "*" shows as "*** *** *** *** ***". The grouping
// follows a numeric mask of 18 digit positions without a point and of 15
// integer positions with one; digits (and the sign) that overflow those
// positions give a form of "*" groups, as that mask would.
// The result can be longer than 19: the entry step refuses such an operand.
std::string DisplayForm(std::string_view operand);
// The display form cut to its first 19 characters (the system's _TRANS): what
// the entry line and the tape show.
std::string DisplayCut(std::string_view operand);

// One operation (the system's _WYNIK and _STRYJ): a op b, op one of + - * /,
// rounded to 6 decimals with halves away from zero, written with trailing
// zeros of the decimals (and then a bare point) removed, right-aligned in 19.
// A value that needs more than 19 characters with 6 decimals (from 10^12 up,
// from -10^11 down), or lies above 999999999999999 or below -99999999999999,
// gives 19 "*". A division by zero gives 0, as everywhere in the program (the
// calculator never asks for one).
std::string Compute(std::string_view a, char op, std::string_view b);

// Whether a result is the 19 "*" of a value that did not fit.
bool IsOverflow(std::string_view operand);

}  // namespace skelbo2::console::calculator
