// The message window: every short message of the program (please wait, a
// table not available, a file copied) in one fixed window in the lower middle
// of the screen.
//
// The window is drawn on rows 15..19, columns 30..72 with a double frame; the
// text stands on row 17 at column 31 + (41 - length) / 2 (truncated toward
// zero; never left of column 0), cut at the right edge of the screen. A text
// of more than 43 characters passes the frame on row 17 ("Skopiowano do " and
// a long file name), up to both edges of the screen. Forms:
//
//   ShowMessage(text)             frame "0/7", text "W+/N"; waits up to 1 second;
//                                 everything it drew is put back: the screen
//                                 under rows 15..20, columns 30..72, widened to
//                                 the columns of a text that passes the frame
//   ShowMessageStaying(text)      same colours, no wait, and what it drew (the
//                                 window and all of its text) stays on the screen
//   ShowWarning(text, 1)          as ShowMessage(text)
//   ShowWarning(text, 0)          red frame "W+/R", yellow text; waits for a key;
//                                 put back as ShowMessage's
//   ShowWarning(text, n)          red frame, bright red text; waits up to n seconds;
//                                 put back as ShowMessage's
//
// These are the forms of the system's _OKNO_ (text alone, text with a text,
// text with a number); ShowMessageAs takes the second argument as a value.
// A key that ends a wait is consumed. The cursor position and the whole colour
// list are the same after the call as before. Always returns true.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace skelbo2::console {

// Where the message window stands. Other prompts of the program (the printer
// prompt, the margin prompt) open in the same place, over the same frame.
struct MessageWindowPlace {
  static constexpr int kTop = 15, kLeft = 30, kBottom = 19, kRight = 72;
  static constexpr int kTextRow = 17;
  // The screen saved under it reaches one row lower, and is put back with it.
  static constexpr int kSavedBottom = 20;
};

// Clears the message window's rectangle in the current colour and draws its double frame.
void DrawMessageFrame();

// The screen under the message window and the row below it (rows kTop to
// kSavedBottom, columns kLeft to kRight), for a caller whose messages or
// prompts there must leave the screen as it found it; the restore puts back
// what the save returned.
std::string SaveUnderMessageWindow();
void RestoreUnderMessageWindow(std::string_view saved);

bool ShowMessage(std::string_view text);
bool ShowMessageStaying(std::string_view text);
// A negative wait does not wait.
bool ShowWarning(std::string_view text, double seconds);
// The second argument as a value: a number picks ShowWarning, nil
// ShowMessage, anything else ShowMessageStaying.
bool ShowMessageAs(std::string_view text, const core::Value& second);

}  // namespace skelbo2::console
