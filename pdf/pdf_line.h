// Turning one report line into the PDF text that draws it.
//
// Report lines are code page 852 bytes with printer control sequences. Each
// line is drawn in one size, 16 points (font /F1) or 8 points (font /F2),
// chosen at its start: by the size the previous line ended in, or by a leading
// sequence. Sequences later in the line decide only how the next line starts.
// Polish letters become their base letters; their accent marks are drawn from
// separate runs of mark bytes placed over the letter positions.
//
// The converted text goes into PDF string literals: parentheses become braces
// and every backslash is written as the escape of a backslash (two
// backslashes), so every string ends where it should and shows what the report
// holds. Everything else passes byte for byte.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>

namespace skelbo2::pdf {

// The printer sequences the suite's reports use for large and normal print.
inline constexpr std::string_view kBigFont =
    "\x1b&l0O\x1b(10U\x1b(s0P\x1b(s6H\x1b(s14V\x1b(s0S\x1b(s0B\x1b(s4101T\x1b(s2Q";  // 49 bytes
inline constexpr std::string_view kSmallFont =
    "\x1b&l0O\x1b(10U\x1b(s0P\x1b(s20H\x1b(s10V\x1b(s0S\x1b(s0B\x1b(s4101T\x1b(s2Q";  // 50 bytes

// Number of character positions the accent tables cover.
inline constexpr int kAccentPositions = 400;

// The accent tables, in the order their runs are drawn.
enum Accent { kAcuteCapital, kAcuteSmall, kOgonek, kDotCapital, kDotSmall, kAccentCount };

// State of one conversion run, shared by the line helpers. Starts as a
// default-constructed value; lives for one document.
struct LineState {
  int font_size = 8;                  // size for the line being drawn: 8 or 16
  std::string font_resource = "/F1";  // font resource for the line being drawn
  int line_spacing = 13;              // distance between baselines
  int font_at_line_end = 8;           // size at the end of the previous line
  int line_font_size = 8;             // size chosen at the start of the current line
  bool label_line = false;            // the current line is a label line
  // Entry i (0-based here, position i + 1 of the line) is set when that
  // position carries the accent.
  std::array<std::bitset<kAccentPositions>, kAccentCount> accents;
  std::array<bool, kAccentCount> has_accent{};  // the flags: any entry set
  bool fapi = false;                            // the file "FAPI.TXT" exists
};

// Clears a line that is a picture command and closes the "(100 " of the
// suite's forms. The line as the converter then hands it to ConvertLine.
std::string PrepareLine(std::string_view line);

// The system's KODUJ: converts one line; updates the font state and the accent
// tables in state and returns the bytes to draw (not yet escaped for a PDF
// string).
std::string ConvertLine(LineState& state, std::string_view line);

// The text objects that draw one converted line at baseline y: the text (in
// two runs on a label line, or around a CR), then one run per accent table
// that has a mark. Clears the label-line flag.
std::string TextObjects(LineState& state, std::string_view text, int y);

// The bytes of a PDF literal string body for text: each backslash doubled.
std::string EscapeText(std::string_view text);

}  // namespace skelbo2::pdf
