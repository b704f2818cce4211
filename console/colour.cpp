/*
 * Converts between colour specification texts and attribute bytes in both directions.
 * ApplyColourSpec splits the text at commas and stores each non-empty piece, parsed by ParseSlot,
 * in the slot at that position. AttributeSpec and CanonicalColourSpec go the other way through
 * AppendColourLetters, so applying their output restores the list exactly.
 */
#include "console/colour.h"

#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

// The bright flags are ORed in after masking, so "+" or "*" anywhere counts. For "W+/R": W gives
// 7, '/' makes 7 the foreground, R gives background 4, so 0x47 | 0x08 = 0x4F.
uint8_t ParseSlot(std::string_view text) {
  int collected = 0;
  int fg = 0;
  bool slash = false;
  bool bright_fg = false, bright_bg = false, inverse = false, blank = false;
  int digits = 0;  // length of the current run of digits
  for (char raw : text) {
    char c = platform::AsciiUpper(raw);
    if (c >= '0' && c <= '9') {
      // A new run of digits starts the colour again, and so does the seventh digit of a run.
      if (digits == 0 || digits == 6) collected = 0;
      collected = (collected * 10 + (c - '0'));
      ++digits;
      collected %= 16;  // (a*10+d) mod 16 == ((a mod 16)*10+d) mod 16
      continue;
    }
    digits = 0;
    switch (c) {
      case 'B': collected += 1; break;
      case 'G': collected += 2; break;
      case 'R': collected += 4; break;
      case 'W': collected = 7; break;
      case 'N': collected = 0; break;
      case 'U': collected = 1; break;
      case 'I': inverse = true; break;
      case 'X': blank = true; break;
      case '+': bright_fg = true; break;
      case '*': bright_bg = true; break;
      case '/':
        if (!slash) {
          fg = collected;
          collected = 0;
          slash = true;
        }
        break;
      default: break;
    }
  }
  int bg = 0;
  if (slash) {
    bg = collected;
  } else {
    fg = collected;
  }
  // Blank is checked after inverse, so it wins; the bright bits still apply afterwards, so "X+"
  // yields 0x08.
  if (inverse) fg = 0, bg = 7;
  if (blank) fg = 0, bg = 0;
  int value = (fg & 0x0F) | ((bg & 0x0F) << 4);
  if (bright_fg) value |= 0x08;
  if (bright_bg) value |= 0x80;
  return static_cast<uint8_t>(value);
}

void AppendColourLetters(std::string& out, int colour) {
  // Only three colour bits are written here; the bright bits become '+' or '*' in AttributeSpec.
  colour &= 7;
  if (colour == 0) {
    out += 'N';
  } else if (colour == 7) {
    out += 'W';
  } else {
    if (colour & 1) out += 'B';
    if (colour & 2) out += 'G';
    if (colour & 4) out += 'R';
  }
}

}  // namespace

void ApplyColourSpec(std::string_view spec, std::vector<uint8_t>& slots) {
  // The list is padded to five before the empty-spec reset, so that reset never indexes past the
  // end.
  for (size_t i = slots.size(); i < 5; ++i) slots.push_back(kDefaultColours[i]);
  if (spec.empty()) {
    for (size_t i = 0; i < 5; ++i) slots[i] = kDefaultColours[i];
    return;
  }
  size_t given = 0;
  size_t start = 0;
  while (true) {
    size_t comma = spec.find(',', start);
    std::string_view text =
        spec.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!text.empty()) {
      if (slots.size() <= given) slots.resize(given + 1, 0);
      slots[given] = ParseSlot(text);
    }
    // Empty texts are counted too, so ",W+/R" counts as two texts and still copies slot 2 into
    // slot 5.
    ++given;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (given == 2 || given == 3) slots[4] = slots[1];
}

std::string AttributeSpec(uint8_t attr) {
  std::string out;
  AppendColourLetters(out, attr & 0x07);
  if (attr & 0x08) out += '+';
  out += '/';
  AppendColourLetters(out, (attr >> 4) & 0x07);
  if (attr & 0x80) out += '*';
  return out;
}

std::string CanonicalColourSpec(const std::vector<uint8_t>& slots) {
  std::string out;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i) out += ',';
    out += AttributeSpec(slots[i]);
  }
  return out;
}

}  // namespace skelbo2::console
