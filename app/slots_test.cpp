/*
 * Checks the slot functions on short, long and odd ST values, and PeriodDir on BMR values from
 * empty to longer than five characters.
 */
#include "app/slots.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace skelbo2::app {
namespace {

TEST(Slots, FirstFreeSlot) {
  struct Case {
    const char* st;
    int slot;
  } cases[] = {
      {"1000000000", 2}, {"0111111111", 1}, {"1111111110", 0}, {"1111111111", 0},
      {"1 00000000", 3},  // a blank counts as taken
      {"1111111101", 9}, {"11x1000000", 5}, {"", 0}, {"100", 2}, {"          ", 0},
  };
  // The tenth slot is never handed out, so "1111111110" gives 0. An empty or short ST is padded
  // with blanks, which count as taken, so "100" still gives 2.
  for (const auto& c : cases) EXPECT_EQ(FirstFreeSlot(c.st), c.slot) << '"' << c.st << '"';
}

TEST(Slots, WithSlotKeepsTheOtherPositionsAndTenCharacters) {
  EXPECT_EQ(WithSlot("1000000000", 2, '1'), "1100000000");
  EXPECT_EQ(WithSlot("1100000000", 2, '0'), "1000000000");
  EXPECT_EQ(WithSlot("1 x0000000", 4, '1'), "1 x1000000");
  // The one-character ST is padded to ten before position 3 is set.
  EXPECT_EQ(WithSlot("1", 3, '1'), "1 1       ");
  EXPECT_EQ(WithSlot("10000000000000", 1, '0'), "0000000000");
  // Position 0 is out of range, so ST comes back unchanged.
  EXPECT_EQ(WithSlot("1000000000", 0, '1'), "1000000000");
}

TEST(Slots, PeriodDirFromBmr) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"03/22", "22\\03"},
      {"03x22rest", "22\\03"},
      {"12.24", "24\\12"},
      // A BMR narrower than five characters: what is missing is left out,
      // not padded with blanks.
      {"0322", "2\\03"},
      {"03", "\\03"},
      {"", "\\"},
  };
  for (const auto& [bmr, dir] : cases) EXPECT_EQ(PeriodDir(bmr), dir) << bmr;
}

}  // namespace
}  // namespace skelbo2::app
