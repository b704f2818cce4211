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
  std::string b(bmr.substr(0, 5));
  b.resize(5, ' ');
  return std::string{b[3], b[4], '\\', b[0], b[1]};
}

}  // namespace skelbo2::app
