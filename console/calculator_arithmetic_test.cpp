/*
 * Checks the calculator's number layer on its own. Table cases feed operand texts through Operand
 * into DisplayForm and Compute and compare the right-aligned results, and a few plain tests cover
 * DisplayCut and the zero test. Each case carries a name so that a failure points at the rule it
 * breaks.
 */
#include "console/calculator_arithmetic.h"

#include <gtest/gtest.h>

#include <ostream>

namespace skelbo2::console::calculator {
namespace {

struct FormCase {
  const char* name;
  const char* operand;
  const char* form;  // the display form without its left padding
};

// Makes a failing case print as its name rather than as its raw fields.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class DisplayFormOf : public ::testing::TestWithParam<FormCase> {};

TEST_P(DisplayFormOf, GroupsDigitsAroundThePoint) {
  std::string form = DisplayForm(Operand(GetParam().operand));
  std::string expected = GetParam().form;
  // Pads only up to 19, because PadLeft never cuts: a longer form, such as the 21 characters of
  // SixteenDigitsAreTooLong, must come back whole.
  if (expected.size() < 19) expected.insert(0, 19 - expected.size(), ' ');
  EXPECT_EQ(form, expected);
}

// Sixteen digits without a point still fit the 18-position mask and group normally. With a point
// only 15 integer positions exist, so the integer part turns into star groups, and the two
// decimals give "**" (d = 2, 2 + (2 - 1) / 3 = 2 stars).
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFormOf,
    ::testing::Values(FormCase{"Zero", "0", "0"},                                  //
                      FormCase{"Millions", "1234567", "1 234 567"},                //
                      FormCase{"DecimalsFromThePoint", "1.2345", "1.234 5"},      //
                      FormCase{"TrailingPoint", "12.", "12."},                     //
                      FormCase{"ZeroPoint", "0.", "0."},                           //
                      FormCase{"MinusBeforeTheFirstDigit", "-123", "-123"},       //
                      FormCase{"MinusWithGroups", "-1234.5", "-1 234.5"},         //
                      FormCase{"FifteenDigits", "123456789012345", "123 456 789 012 345"},
                      FormCase{"SixteenDigitsAreTooLong", "1234567890123456", "1 234 567 890 123 456"},
                      FormCase{"AsterisksOfAResult", "*******************", "*** *** *** *** ***"},
                      // More integer digits than a mask with a point holds: "*" groups.
                      FormCase{"SixteenDigitsWithDecimals", "1234567890123456.00", "*** *** *** *** ***.**"},
                      FormCase{"BareMinusIsZero", "-", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayCut, KeepsTheFirstNineteenCharacters) {
  // The full form "-12 345 678 901.123 456" has 23 characters, and the cut keeps the first 19,
  // dropping " 456". In the second, the 22-character star form loses its ".**".
  EXPECT_EQ(DisplayCut("-12345678901.123456"), "-12 345 678 901.123");
  EXPECT_EQ(DisplayCut("1234567890123456.00"), "*** *** *** *** ***");
}

struct ComputeCase {
  const char* name;
  const char* a;
  char op;
  const char* b;
  const char* result;  // without its left padding
};

void PrintTo(const ComputeCase& c, std::ostream* os) { *os << c.name; }

class ComputeOf : public ::testing::TestWithParam<ComputeCase> {};

TEST_P(ComputeOf, IsExactToSixDecimals) {
  const ComputeCase& c = GetParam();
  std::string expected = c.result;
  if (expected.size() < 19) expected.insert(0, 19 - expected.size(), ' ');
  EXPECT_EQ(Compute(Operand(c.a), c.op, Operand(c.b)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeOf,
    ::testing::Values(
        ComputeCase{"NoBinaryFloatSurprise", "0.1", '+', "0.2", "0.3"},
        ComputeCase{"TwoThirds", "2", '/', "3", "0.666667"},
        ComputeCase{"NegativeTwoThirds", "-2", '/', "3", "-0.666667"},
        ComputeCase{"HalfRoundsAwayFromZero", "0.0000005", '*', "1", "0.000001"},
        ComputeCase{"NegativeHalfRoundsAwayFromZero", "-0.0000005", '*', "1", "-0.000001"},
        ComputeCase{"BelowHalfIsZeroWithoutSign", "-0.0000004", '*', "1", "0"},
        ComputeCase{"TinyOperands", "0.0000000000001", '/', "0.0000000000003", "0.333333"},
        ComputeCase{"LargestPositive", "999999999998.999999", '+', "1", "999999999999.999999"},
        ComputeCase{"TenToTheTwelveDoesNotFit", "1000000", '*', "1000000", "*******************"},
        ComputeCase{"LargestNegative", "-99999999998", '-', "1", "-99999999999"},
        ComputeCase{"MinusTenToTheElevenDoesNotFit", "-100000000000", '*', "1", "*******************"},
        ComputeCase{"HugeProduct", "999999999999999", '*', "999999999999999", "*******************"},
        ComputeCase{"HugeQuotient", "999999999999999", '/', "0.0000000000001", "*******************"},
        ComputeCase{"TinyQuotient", "1", '/', "999999999999999", "0"},
        ComputeCase{"AsterisksCountAsZero", "*******************", '+', "5", "5"},
        ComputeCase{"DivisionByZeroGivesZero", "7", '/', "0.0", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OperandValue, ZeroTestIsNumeric) {
  EXPECT_TRUE(IsZero(Zero()));
  EXPECT_TRUE(IsZero(Operand("0.00")));
  // Nineteen stars fail to parse as an operand and count as 0. Value checks IsZero first, so they
  // never reach strtod.
  EXPECT_TRUE(IsZero(std::string(19, '*')));
  EXPECT_FALSE(IsZero(Operand("0.001")));
  EXPECT_EQ(Value(Operand("-12.5")), -12.5);
  EXPECT_EQ(Value(std::string(19, '*')), 0);
}

}  // namespace
}  // namespace skelbo2::console::calculator
