// Preparing reports of the ROB folder for the converter.
//
// Reports written for Epson-style printers choose their print size with
// ESC "!" codes and set line spacing with ESC "3". Before conversion such a
// report is copied with those codes rewritten into the two printer sequences
// the converter understands (kBigFont, kSmallFont of pdf_line.h).
#pragma once

#include <string>
#include <string_view>

namespace skelbo2::pdf {

// Every occurrence of pattern in text replaced by replacement, left to right.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

// Every occurrence of the pattern's first two bytes, together with the bytes
// after them up to the pattern's length, replaced by replacement. With a
// pattern of three bytes: the two bytes and the byte that follows them.
std::string ReplaceCodeWithArgument(std::string_view text, std::string_view pattern,
                                    std::string_view replacement);

// One line of a ROB report rewritten. rewriting is the switch that turns on
// at the first line holding ESC "3" and stays on; it is updated here.
std::string RewriteSizeCodes(std::string_view line, bool& rewriting);

// Copies source into target (print::CopyTextFile), each line rewritten as
// above. A source that cannot be opened leaves the target empty; a target that
// cannot be created gets nothing and nothing is reported.
void CopyRewritingSizeCodes(std::string_view source, std::string_view target);

}  // namespace skelbo2::pdf
