// The message window: every short message of the program (please wait, a
// table not available, a file copied) in one fixed window in the lower middle
// of the screen.
//
// The window is drawn on rows 15..19, columns 30..72 with a double frame; the
// text stands on row 17 at column 31 + (41 - length) / 2 (truncated toward
// zero; never left of column 0), cut at the right edge of the screen. Forms:
//
//   Okno_(text)          frame "0/7", text "W+/N"; waits up to 1 second;
//                        the screen under it (rows 15..20) is put back
//   Okno_(text, "...")   same colours, no wait, and the window stays on the screen
//   Okno_(text, 1)       as Okno_(text)
//   Okno_(text, 0)       red frame "W+/R", yellow text; waits for a key; put back
//   Okno_(text, n)       red frame, bright red text; waits up to n seconds; put back
//
// A key that ends a wait is consumed. The cursor position and the whole colour
// list are the same after the call as before. Always returns true.
#pragma once

#include <string_view>

#include "core/value.h"

namespace skelbo2::console {

// The system's _OKNO_.
bool Okno_(std::string_view text);
bool Okno_(std::string_view text, std::string_view stay);
bool Okno_(std::string_view text, const char* stay);
bool Okno_(std::string_view text, double seconds);
bool Okno_(std::string_view text, int seconds);
// The second argument as a value: a number picks the alert form, nil the
// one-argument form, anything else the staying form.
bool Okno_(std::string_view text, const core::Value& second);

}  // namespace skelbo2::console
