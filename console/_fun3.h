// Small helpers many modules use: two-digit numbers for per-station file
// names, a blank-tolerant file-existence test, and blank removal.
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::console {

// The system's STR2: n as two characters. 1..9 give "01".."09", 10..99
// themselves (rounded half up: 9.6 gives "10"), 0 and everything above 99
// give "00", -1..-9 a minus sign and the digit, -10 and below "**".
std::string Str2(double n);

// The system's FILE_X: true when a file (not a directory) exists under the
// name without any blanks, in upper or lower case, or under the name as given
// in upper case. Names pass through the file-name mapping (trimmed, case
// ignored), relative names are in the current directory, "*" and "?" match.
bool FileX(std::string_view name);

// The system's USUN_SPACJE: the text with every blank (0x20) removed.
std::string UsunSpacje(std::string_view text);

}  // namespace skelbo2::console
