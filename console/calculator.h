// The pop-up calculator: an adding machine with a paper tape over whatever is
// on the screen.
//
// A box at the bottom of the screen (rows 22 to 24, columns C - 1 to C + 19,
// "B/B", C the calculator's column) holds the caption "+ - * /  KALKULATOR"
// (row 24, "N/B"), the entry line (row 23, "W+/RB") and the bottom of the tape
// (row 22, "N/W"); the tape grows upwards from row 22 to row 0 and then
// scrolls.
// The column is rt().suite().calculator_column (1 to 60, the suite's LX_KALK),
// the memory rt().suite().calculator_memory (the suite's M_KALK); both outlive
// the calculator.
//
// Keys (only the low byte of a key code counts, so code 304 is the digit 0):
//   0-9 . ,       the operand being typed ("," is "."); Backspace drops its
//                 last character
//   + - * /       operator; as the first key, "-" makes the first operand
//                 negative and "+" positive again
//   = Enter       the result; then digits are ignored until an operator
//                 continues with the result as the first operand
//   c C           clear          m M   memory := the operand
//   n N           types the memory back in (after an Enter) and empties it
//   Left, Right   move the calculator and its tape one column
//   Esc           leave
// Results are exact to 6 decimals, halves away from zero; a result that does
// not fit shows as 19 "*" (and rings the bell) and counts as 0 afterwards.
//
// Leaving with Esc puts back the screen, the colour list, the cursor position
// and its shape exactly as they were, and empties the typeahead.
//
// Opened from field entry (a hot key in a read), the calculator works on the
// field being edited when its variable holds a number: it starts with that
// number (unless it is whole and from 1 to 19: then it starts at 0), and Esc
// writes its value back into the variable (the second operand when it is not
// zero, else the first), keeping the variable's width and decimals; field
// entry then shows it. Opened from anywhere else, no variable changes.
#pragma once

namespace skelbo2::console {

// The system's KALK: unbinds the hot key Alt-K, runs the calculator, then
// binds Alt-K to OpenCalculator, so that from its first use on the calculator
// also opens from field entry.
void OpenCalculator();

// The system's KALKULATOR: runs the calculator until Esc; returns true.
bool RunCalculator();

}  // namespace skelbo2::console
