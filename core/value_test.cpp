/*
 * Checks date formatting and dtos conversion, with leap days and empty dates, and the type letter
 * and display text of each Value kind.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include "core/date_format.h"

using namespace skelbo2::core;

TEST(Date, FormatsAndParses) {
  Date d = Date::FromYmd(2026, 12, 16);
  EXPECT_EQ(FormatDate(d), "16.12.2026");
  EXPECT_EQ(DateToDtos(d), "20261216");
  EXPECT_EQ(DateFromDtos("20261216"), d);
  // 2024 is a leap year and 2023 is not, so the same 29 February parses only in 2024.
  EXPECT_EQ(DateFromDtos("20240229"), Date::FromYmd(2024, 2, 29));
  EXPECT_TRUE(DateFromDtos("20230229").empty());
  EXPECT_TRUE(DateFromDtos("        ").empty());
  EXPECT_TRUE(DateFromDtos("2026").empty());
  EXPECT_EQ(FormatDate(Date()), "  .  .    ");
  EXPECT_EQ(DateToDtos(Date()), "        ");
  // Day numbers of consecutive days differ by one, even across a year's end.
  EXPECT_EQ(Date::FromYmd(2026, 1, 1).day_number() - Date::FromYmd(2025, 12, 31).day_number(), 1);
}

TEST(Value, KindsLettersAndDisplay) {
  EXPECT_EQ(Value().type_letter(), 'U');
  EXPECT_EQ(Value("abc").type_letter(), 'C');
  EXPECT_EQ(Value::Num(1).type_letter(), 'N');
  EXPECT_EQ(Value(Date::FromYmd(2026, 1, 2)).type_letter(), 'D');
  EXPECT_EQ(Value(true).type_letter(), 'L');
  EXPECT_EQ(Value::Num(12.345, 10, 2).ToDisplay(), "     12.35");
  EXPECT_EQ(Value(false).ToDisplay(), ".F.");
  EXPECT_EQ(Value(Date::FromYmd(2026, 1, 2)).ToDisplay(), "02.01.2026");
  EXPECT_EQ(Value("x").number(), 0);  // wrong kind gives the empty value
}
