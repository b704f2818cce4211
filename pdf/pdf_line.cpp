/*
 * Turns one report line into PDF text objects. PrepareLine blanks picture-command lines and closes
 * the first "(100 ". ConvertLine then fixes the line's print size from the size the previous line
 * ended in and from any leading sequences. It drops inner printer sequences and overstrikes, and
 * turns Polish letters into base letters while recording their marks in the LineState accent
 * tables. TextObjects reads line_font_size, label_line and those tables, so ConvertLine must run
 * first for each line.
 */
#include "pdf/pdf_line.h"

#include "platform/cp852.h"

namespace skelbo2::pdf {
namespace {

constexpr int kLarge = 16;
constexpr int kNormal = 8;

// Leading sequences that switch a line to large print (an Epson-style set).
constexpr std::string_view kLargeLeads[] = {"\x1b\x33 ", "\x1b\x33\x1c", "\x1b!!", "\x1b!\x11", "\x1b!\x01"};
constexpr std::string_view kNormalLead = "\x1b!\x05";
// A printer picture command; such a line is drawn empty.
constexpr std::string_view kPictureCommand = "\x1bI;";

struct AccentMark {
  char byte;
  const char* x;
  int rise;  // points above the baseline
};
// Indexed by Accent. Acute (0xC2), ogonek (0xCE) and dot (0xC7) in the
// standard encoding; marks of capitals sit one point higher.
constexpr AccentMark kMarks[kAccentCount] = {
    {'\xC2', "22", 1}, {'\xC2', "22", 0}, {'\xCE', "23.5", 0}, {'\xC7', "22", 1}, {'\xC7', "22", 0}};

// The stroked L of the standard encoding.
char StrokedL(bool capital) { return capital ? '\xE8' : '\xF8'; }

// The mark table of an accent drawn apart from its letter (every accent but
// the stroke).
Accent MarkOf(platform::PolishAccent accent, bool capital) {
  switch (accent) {
    case platform::PolishAccent::kOgonek: return kOgonek;
    case platform::PolishAccent::kDotAbove: return capital ? kDotCapital : kDotSmall;
    default: return capital ? kAcuteCapital : kAcuteSmall;
  }
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool StartsWith(std::string_view s, std::string_view lead) { return s.substr(0, lead.size()) == lead; }

void SetFont(LineState& st, int size, const char* font) {
  st.font_size = size;
  st.font_resource = font;
}

// True for the three fixed label forms found anywhere in the line. With fapi set, any line holding
// both sequences counts, unless it contains "FAKTURA".
bool IsLabelLine(const LineState& st, std::string_view s) {
  const std::string big(kBigFont), small(kSmallFont);
  if (Contains(s, big + "Nabywca   : " + small) || Contains(s, big + "Odbiorca  : " + small) ||
      Contains(s, big + std::string(12, ' ') + small))
    return true;
  return Contains(s, kBigFont) && Contains(s, kSmallFont) && st.fapi && !Contains(s, "FAKTURA");
}

void AppendObject(std::string& out, std::string_view font, int size, std::string_view x, int y,
                  std::string_view text) {
  out += "\n  BT\n    ";
  out += font;
  out += ' ';
  out += std::to_string(size);
  out += " Tf\n     ";
  out += x;
  out += ' ';
  out += std::to_string(y);
  out += " Td\n (";
  out += EscapeText(text);
  out += ") Tj\n  ET";
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    // Only backslashes need doubling here, because ConvertLine has already turned parentheses into
    // braces.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string PrepareLine(std::string_view line) {
  if (StartsWith(line, kPictureCommand)) return "";
  std::string s(line);
  // Only the first match is changed: the blank at at + 5 becomes ')', so "zl (100 x" reads "zl
  // (100)x", and ConvertLine later gives "{100}".
  if (size_t at = s.find(" (100 "); at != std::string::npos) s[at + 5] = ')';
  return s;
}

std::string ConvertLine(LineState& st, std::string_view line) {
  // Every line starts at 8 points with empty accent tables, so marks never carry over from the
  // line before.
  SetFont(st, kNormal, "/F2");
  st.line_spacing = 13;
  for (auto& table : st.accents) table.reset();
  st.has_accent.fill(false);

  std::string_view s = line;
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);

  // Tested before the leading sequences are stripped, because the test looks for those sequences.
  st.label_line = IsLabelLine(st, s);

  // Large print carries over only through font_at_line_end. A leading sequence below can still
  // override it.
  if (st.font_at_line_end == kLarge) SetFont(st, kLarge, "/F1");
  if (StartsWith(s, kBigFont)) {
    SetFont(st, kLarge, "/F1");
    s.remove_prefix(kBigFont.size());
  }
  // Checked after the large sequence, so when both lead the line, normal print wins.
  if (StartsWith(s, kSmallFont)) {
    SetFont(st, kNormal, "/F2");
    s.remove_prefix(kSmallFont.size());
  }
  for (std::string_view lead : kLargeLeads) {
    if (StartsWith(s, lead)) {
      SetFont(st, kLarge, "/F1");
      s.remove_prefix(lead.size());
      break;
    }
  }
  if (StartsWith(s, kNormalLead)) {
    SetFont(st, kNormal, "/F1");
    s.remove_prefix(kNormalLead.size());
  }
  st.line_font_size = st.font_size;

  const size_t n = s.size();
  // Reads past the end give -1, so look-aheads near the end never match.
  auto at = [&](size_t k) -> int { return k < n ? static_cast<unsigned char>(s[k]) : -1; };
  auto mark = [&](Accent a, size_t i) {
    // Positions are input byte indexes, so skipped bytes such as a form feed still count. Letters
    // past byte 400 get no mark.
    if (i < kAccentPositions) {
      st.accents[a].set(i);
      st.has_accent[a] = true;
    }
  };

  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const int c = at(i);
    // Printer sequences inside the line: recognised by the "Q" that ends
    // the 50-byte or the 49-byte sequence; both return the next line to normal print.
    if (c == 0x1B && at(i + 49) == 'Q') {
      SetFont(st, kNormal, "/F2");
      i += 50;
      continue;
    }
    if (c == 0x1B && at(i + 48) == 'Q') {
      SetFont(st, kNormal, "/F2");
      i += 49;
      continue;
    }
    // Overstrikes: a backspace and an apostrophe or comma add nothing drawable.
    if (c == 0x08 && at(i + 1) == '\'') {
      i += 2;
      continue;
    }
    if (c == 0x08 && at(i + 1) == ',') {
      i += 2;
      // A form feed right after this overstrike is dropped with it.
      if (at(i) == 0x0C) ++i;
      continue;
    }
    if (c == 0x1B && at(i + 1) == '!' && at(i + 2) == 0x05) {
      SetFont(st, kNormal, "/F2");
      i += 3;
      continue;
    }
    if (const platform::PolishLetter* letter = platform::FindPolishLetter(static_cast<uint8_t>(c))) {
      const bool capital = c == letter->capital;
      if (letter->accent == platform::PolishAccent::kStroke) {
        out += StrokedL(capital);  // a letter of the encoding itself: no mark
      } else {
        out += capital ? letter->plain : platform::AsciiLower(letter->plain);
        mark(MarkOf(letter->accent, capital), i);
      }
      ++i;
      continue;
    }
    switch (c) {
      case 'L':
      case 'l':
        if (at(i + 1) == 0x08 && at(i + 2) == '/') {
          out += StrokedL(c == 'L');
          i += 3;
          continue;
        }
        out += static_cast<char>(c);
        break;
      case 0xC4: out += '\xD0'; break;  // box-drawing line: the dash of the standard encoding
      case 0xAE:
      case 0xAF:
      case 0x0C: break;
      case '(': out += '{'; break;
      case ')': out += '}'; break;
      default: out += static_cast<char>(c); break;
    }
    ++i;
  }

  // This becomes the starting size of the next line.
  st.font_at_line_end = st.font_size;
  return out;
}

std::string TextObjects(LineState& st, std::string_view text, int y) {
  std::string font = st.line_font_size == kLarge ? "/F1" : "/F2";
  int size = st.line_font_size == kLarge ? kLarge : kNormal;
  std::string out;
  int first_position = 1;
  // Byte 11 lands in both runs: "Nabywca   : " is bytes 0 to 11, and the second run, at x 167 in
  // 8-point /F2, begins with its blank. Mark runs then start at position 23, so a letter at byte
  // 68 puts its mark 46 places into the run.
  if (st.label_line) {
    AppendObject(out, font, size, "22", y, text.substr(0, 12));
    font = "/F2";
    size = kNormal;
    AppendObject(out, font, size, "167", y, text.size() > 11 ? text.substr(11) : std::string_view());
    first_position = 23;
  } else if (size_t cr = text.find('\r'); cr != std::string_view::npos) {
    AppendObject(out, font, size, "22", y, text.substr(0, cr));
    AppendObject(out, font, size, "22", y, text.substr(cr + 1));
  } else {
    AppendObject(out, font, size, "22", y, text);
  }

  for (int a = 0; a < kAccentCount; ++a) {
    if (!st.has_accent[a]) continue;
    std::string run;
    run.reserve(kAccentPositions);
    // Each run has one byte per position up to 400: the mark byte or a blank. It uses the font of
    // the last text run and the accent's own x and rise.
    for (int p = first_position; p <= kAccentPositions; ++p) run += st.accents[a][p - 1] ? kMarks[a].byte : ' ';
    AppendObject(out, font, size, kMarks[a].x, y + kMarks[a].rise, run);
  }
  // Cleared so the next line does not inherit the two-run layout.
  st.label_line = false;
  return out;
}

}  // namespace skelbo2::pdf
