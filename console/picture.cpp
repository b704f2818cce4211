/*
 * Parses a picture into its function part and mask, filters typed bytes by mask character, lays a
 * text value over a mask, and formats a number by a numeric mask. A number takes three steps:
 * LayoutOf counts integer and decimal positions, core::FormatNumber renders the value
 * right-aligned in the layout's text_width, and PlaceInPicture deals that text out over the mask's
 * 9 and # positions in order.
 */
#include "console/picture.h"

#include <cstdlib>

#include "core/number_format.h"
#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters of the code page: ASCII letters and every byte above 127 (the
// Polish letters among them); nothing finer is needed for a filter.
bool IsLetter(unsigned char c) { return IsAsciiLetter(c) || c >= 128; }

}  // namespace

Picture Picture::Parse(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture.front() != '@') {
    p.mask = std::string(picture);
    return p;
  }
  size_t blank = picture.find(' ');
  // For "@S30 XXXX" the blank is at 4, so the function part is the three bytes from index 1,
  // "S30"; with no blank, everything after "@" is functions and the mask stays empty.
  p.functions = std::string(picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1));
  if (blank != std::string_view::npos) p.mask = std::string(picture.substr(blank + 1));
  for (size_t i = 0; i < p.functions.size(); ++i) {
    char f = p.functions[i];
    if (f == '!') {
      p.upper_all = true;
    } else if (f == 'S' || f == 's') {
      size_t j = i + 1;
      int width = 0;
      // Digits are read only while width is below 10000, so width stays within int; for "S123456"
      // width becomes 12345 and the trailing 6 is then skipped as an unknown letter.
      while (j < p.functions.size() && IsDigit(p.functions[j]) && width < 10000) {
        width = width * 10 + (p.functions[j] - '0');
        ++j;
      }
      p.scroll_width = width;
      // Resumes the scan at the first non-digit; an S with no digits sets scroll_width to 0.
      i = j - 1;
    }
  }
  return p;
}

bool IsEditPosition(char m) {
  switch (m) {
    case 'X': case 'x': case '!': case '9': case '#': case 'A': case 'a': case 'N': case 'n':
      return true;
    default:
      return false;
  }
}

std::optional<char> AcceptByMask(char mask_char, unsigned char c, bool upper_all) {
  std::optional<char> out;
  switch (mask_char) {
    case 'X': case 'x':
      out = static_cast<char>(c);
      break;
    case '!':
      out = platform::AsciiUpper(static_cast<char>(c));
      break;
    case '9':
      if (IsDigit(c) || c == '-') out = static_cast<char>(c);
      break;
    case '#':
      if (IsDigit(c) || c == '-' || c == '+' || c == ' ') out = static_cast<char>(c);
      break;
    case 'A': case 'a':
      if (IsLetter(c)) out = static_cast<char>(c);
      break;
    case 'N': case 'n':
      if (IsLetter(c) || IsDigit(c)) out = static_cast<char>(c);
      break;
    default:
      break;
  }
  if (out && upper_all) out = platform::AsciiUpper(*out);
  return out;
}

std::string FormatTextPicture(std::string_view value, const Picture& picture) {
  const std::string& mask = picture.mask;
  std::string out;
  if (mask.empty()) {
    out = std::string(value);
    if (picture.upper_all) out = platform::AsciiUpper(out);
    return out;
  }
  out.reserve(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) {
    char m = mask[i];
    if (!IsEditPosition(m)) {
      out.push_back(m);
      continue;
    }
    // Value bytes are matched to mask positions by index, so a literal hides the value byte at its
    // index: "12345" in "99-99" shows "12-45".
    unsigned char c = i < value.size() ? static_cast<unsigned char>(value[i]) : ' ';
    if (m == '!' || picture.upper_all) c = static_cast<unsigned char>(platform::AsciiUpper(static_cast<char>(c)));
    out.push_back(static_cast<char>(c));
  }
  return out;
}

NumericLayout LayoutOf(std::string_view mask) {
  NumericLayout l;
  for (char m : mask) {
    if (m == '.') {
      if (l.has_point) continue;  // only the first point counts
      l.has_point = true;
    } else if (m == '9' || m == '#') {
      (l.has_point ? l.decimals : l.integer_width)++;
    }
  }
  // A point with no 9 after it counts as one decimal, so "999." gives a text width of 3 + 1 + 1 =
  // 5.
  if (l.has_point && l.decimals == 0) l.decimals = 1;
  return l;
}

std::string PlaceInPicture(std::string_view number_text, std::string_view mask) {
  std::string out;
  out.reserve(mask.size());
  size_t next = 0;
  bool point_seen = false;
  auto take = [&]() -> char { return next < number_text.size() ? number_text[next++] : ' '; };
  for (char m : mask) {
    if (m == '9' || m == '#') {
      out.push_back(take());
    } else if (m == '.' && !point_seen) {
      point_seen = true;
      // The mask's first point consumes one text byte, which keeps the digits after it aligned
      // with the decimal positions.
      take();  // the text's own point (or an asterisk of an overflow)
      out.push_back('.');
    } else {
      out.push_back(m);
    }
  }
  return out;
}

std::string FormatNumberPicture(double value, std::string_view mask) {
  if (mask.empty()) return core::FormatNumber(value, 0, 0);
  NumericLayout l = LayoutOf(mask);
  // Example: 1234.96 by "999 999." has integer width 6 and one decimal, so the text is "  1235.0"
  // in 8; the six 9 positions take "  1235", the point takes ".", and the trailing 0 has no
  // position left.
  std::string text = core::FormatNumber(value, l.text_width(), l.has_point ? l.decimals : 0);
  return PlaceInPicture(text, mask);
}

}  // namespace skelbo2::console
