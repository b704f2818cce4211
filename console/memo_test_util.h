// Test support for the editing widget: its lines as one readable text.
#pragma once

#include <string>

#include "console/memo_lines.h"

namespace skelbo2::console::testing {

// The lines as one readable text: lines separated by '|', a soft line marked
// by a '~' after it.
inline std::string Shape(const MemoLines& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '|';
    out += lines[i].text;
    if (lines[i].soft) out += '~';
  }
  return out;
}

}  // namespace skelbo2::console::testing
