// The station slots in the company table's ST field, and the period directory
// named by its BMR field. Pure functions; log-in (login.h) applies them under
// the record lock.
//
// ST holds ten characters; position i (1..10) is "0" when station i is free.
// Only "0" counts as free: "1", a blank or anything else is taken. Only
// positions 1 to 9 are handed out; the tenth never is, so at most nine
// stations are logged in at once.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::app {

inline constexpr int kSlotCount = 10;     // characters of ST
inline constexpr int kStationCount = 9;   // slots that can be claimed
inline constexpr std::string_view kFreshSlots = "1000000000";  // after a stale reset: station 1 only

// ST as exactly ten characters (a shorter value is padded with blanks, which
// count as taken; a longer one is cut).
std::string NormalizeSlots(std::string_view st);

// The station number to claim: the position (1..9) of the first "0" in ST;
// 0 when there is no "0" or the first one is the tenth position.
int FirstFreeSlot(std::string_view st);

// ST (ten characters) with position 1..10 replaced by c; other positions as given.
std::string WithSlot(std::string_view st, int position, char c);

// The period directory of BMR "c1c2c3c4c5...": "c4c5\c1c2" (c3 unused);
// positions a shorter BMR lacks are left out.
std::string PeriodDir(std::string_view bmr);

}  // namespace skelbo2::app
