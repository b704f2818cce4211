#include "app/slots.h"

namespace skelbo2::app {

std::string NormalizeSlots(std::string_view st) {
  std::string out(st.substr(0, kSlotCount));
  out.resize(kSlotCount, ' ');
  return out;
}

int FirstFreeSlot(std::string_view st) {
  std::string slots = NormalizeSlots(st);
  size_t first = slots.find('0');
  if (first == std::string::npos || first >= static_cast<size_t>(kStationCount)) return 0;
  return static_cast<int>(first) + 1;
}

std::string WithSlot(std::string_view st, int position, char c) {
  std::string out = NormalizeSlots(st);
  if (position >= 1 && position <= kSlotCount) out[position - 1] = c;
  return out;
}

std::string PeriodDir(std::string_view bmr) {
  // A character past the end of a short BMR is no character at all, as in
  // the suite's other programs that read the same field: "0322" gives "2\03".
  auto at = [bmr](size_t i) { return i < bmr.size() ? bmr.substr(i, 1) : std::string_view(); };
  std::string dir;
  dir += at(3);
  dir += at(4);
  dir += '\\';
  dir += at(0);
  dir += at(1);
  return dir;
}

}  // namespace skelbo2::app
