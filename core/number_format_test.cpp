#include "core/number_format.h"

#include <gtest/gtest.h>

using skelbo2::core::FormatNumber;
using skelbo2::core::ParseNumber;
using skelbo2::core::RoundHalfUp;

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

TEST(FormatNumber, RoundHalfUpGivesTheSameDecision) {
  EXPECT_EQ(RoundHalfUp(1234.4999999999998, 0), 1235);
  EXPECT_EQ(RoundHalfUp(9.6, 0), 10);
  EXPECT_DOUBLE_EQ(RoundHalfUp(1.005, 2), 1.01);
  EXPECT_EQ(RoundHalfUp(-0.5, 0), -1);
}

TEST(ParseNumber, ReadsFieldText) {
  EXPECT_EQ(ParseNumber("     12.35"), 12.35);
  EXPECT_EQ(ParseNumber("    -3"), -3);
  EXPECT_EQ(ParseNumber("          "), 0);
  EXPECT_EQ(ParseNumber(""), 0);
  EXPECT_EQ(ParseNumber(" 1.5x9"), 1.5);
  EXPECT_EQ(ParseNumber("**********"), 0);
}
