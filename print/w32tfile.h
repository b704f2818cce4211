// Printing a report file rendered with fonts on a page printer (the system's
// W32TYPEFILE), for the printer type "WIN32".
//
// Not built yet: until the page printer comes, a call prints nothing and says
// so in a warning message window (10 seconds or a key), so that nobody takes
// the silence for a print.
#pragma once

#include <string_view>

namespace skelbo2::print {

inline constexpr std::string_view kRenderingMissingMessage = "Druk graficzny jeszcze niedostepny";

void W32TypeFile(std::string_view file, std::string_view printer, int margin, long first, long last);

}  // namespace skelbo2::print
