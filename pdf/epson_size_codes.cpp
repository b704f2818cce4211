/*
 * Rewrites the Epson-style size and spacing codes of ROB reports into the converter's two font
 * sequences, one line at a time. CopyRewritingSizeCodes passes each line to RewriteSizeCodes with
 * one shared rewriting flag, so the ESC "3" that switches rewriting on in one line keeps it on for
 * every later line. RewriteSizeCodes is built from ReplaceAll and ReplaceCodeWithArgument.
 */
#include "pdf/epson_size_codes.h"

#include "pdf/pdf_line.h"
#include "print/report_lines.h"

namespace skelbo2::pdf {

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  // The search resumes after the replaced match, so overlapping matches are not rewritten twice:
  // "aaa" with pattern "aa" gives "ba".
  for (size_t at; (at = text.find(pattern, from)) != std::string_view::npos; from = at + pattern.size()) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

std::string ReplaceCodeWithArgument(std::string_view text, std::string_view pattern,
                                    std::string_view replacement) {
  // A pattern shorter than two bytes has no argument byte to take along, so plain replacement is
  // used.
  if (pattern.size() < 2) return ReplaceAll(text, pattern, replacement);
  std::string_view head = pattern.substr(0, 2);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at; (at = text.find(head, from)) != std::string_view::npos;) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // Clamped to the text's end, so a code cut short at the end of the line, such as a bare ESC
    // "!", is replaced without reading past the text.
    from = std::min(text.size(), at + pattern.size());
  }
  out.append(text.substr(from));
  return out;
}

std::string RewriteSizeCodes(std::string_view line, bool& rewriting) {
  constexpr std::string_view kSpacing = "\x1b\x33";
  std::string s(line);
  if (s.find(kSpacing) != std::string::npos) {
    rewriting = true;
    constexpr std::string_view kSpacing30 = "\x1b\x33\x1e";
    s = s.find(kSpacing30) != std::string::npos ? ReplaceAll(s, kSpacing30, "")
                                                : ReplaceAll(s, kSpacing, "");
  }
  if (!rewriting) return s;
  // On lines after the switch-on line only the two bytes of ESC "3" go, and its spacing byte stays
  // in the text.
  s = ReplaceAll(s, kSpacing, "");
  s = ReplaceAll(s, "\x1b!!", kBigFont);
  s = ReplaceAll(s, "\x1b!\x01\x1b!\x05", kSmallFont);
  s = ReplaceAll(s, "\x1b!\x05", kSmallFont);
  s = ReplaceAll(s, "\x1b!\x01", "");
  // Any ESC "!" that the exact codes above did not match becomes kSmallFont along with its
  // argument byte, whatever that byte is (0x08 in the tests). The pattern only gives the length of
  // three bytes.
  return ReplaceCodeWithArgument(s, "\x1b!\x01", kSmallFont);
}

void CopyRewritingSizeCodes(std::string_view source, std::string_view target) {
  bool rewriting = false;
  (void)print::CopyTextFile(
      source, target, [&](std::string_view line) { return RewriteSizeCodes(line, rewriting); });
}

}  // namespace skelbo2::pdf
