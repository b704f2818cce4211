/*
 * Converts between code page 852 bytes and Unicode through one 256-entry table indexed by byte,
 * plus a reverse table built from it on first use and searched by binary search. Outgoing text
 * (UTF-8, UTF-16) sends every byte through the forward table. Incoming text is decoded one
 * sequence or code unit at a time and looked up in reverse; anything the code page lacks, and any
 * malformed input, becomes the caller's replacement byte. The remaining functions work on raw
 * bytes: ASCII-only case folding and removal of 0x20 blanks.
 */
#include "platform/cp852.h"

#include <algorithm>
#include <array>

namespace skelbo2::platform {
namespace {

// The glyph of each CP852 byte. Rows of eight, the first byte of each row in
// the comment.
constexpr std::array<char16_t, 256> kToUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};

// One pair of the reverse table: a glyph and the byte that shows it.
struct ReverseEntry {
  char16_t cp;
  uint8_t byte;
};

// Unicode -> byte, sorted by code point, built once.
const std::array<ReverseEntry, 256>& ReverseTable() {
  // A function-local static, so the table is built and sorted once, on the first call, with the
  // initialisation thread-safe under C++11.
  static const std::array<ReverseEntry, 256> table = [] {
    std::array<ReverseEntry, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = {kToUnicode[b], static_cast<uint8_t>(b)};
    // Stable order by code point, a text byte (>= 0x20) before a control glyph
    // of the same code point, so U+00A7 finds 0xF5 rather than 0x15.
    std::sort(t.begin(), t.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
      if (a.cp != b.cp) return a.cp < b.cp;
      // Among equal code points, true sorts before false. So 0xF5 (a text byte) precedes 0x15, and
      // lower_bound lands on 0xF5.
      return (a.byte >= 0x20) > (b.byte >= 0x20);
    });
    return t;
  }();
  return table;
}

}  // namespace

// The table has 256 entries and a uint8_t indexes exactly that range, so every byte has a glyph.
char32_t Cp852ToUnicode(uint8_t byte) { return kToUnicode[byte]; }

std::optional<uint8_t> UnicodeToCp852(char32_t cp) {
  // This check runs before the table lookup, so 0x01..0x1F map to themselves, not through their
  // glyphs. A glyph such as U+2192 still finds 0x1A through the table.
  if (cp < 0x80) return static_cast<uint8_t>(cp);  // ASCII, control bytes included
  const auto& t = ReverseTable();
  // Finds the first entry whose code point is not below cp. A code point above U+FFFF never equals
  // a char16_t entry and comes back as nullopt.
  auto it = std::lower_bound(t.begin(), t.end(), cp,
                             [](const ReverseEntry& e, char32_t v) { return e.cp < v; });
  if (it == t.end() || it->cp != cp) return std::nullopt;
  return it->byte;
}

// Picks 1 to 4 bytes by range. For example, U+0105 becomes 0xC0|(0x105>>6) = 0xC4, then
// 0x80|(0x105&0x3F) = 0x85.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp852ToUtf8(std::string_view bytes) {
  std::string out;
  // The reserve is only a hint: box-drawing glyphs above U+07FF take three bytes each, and the
  // string grows as needed.
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) AppendUtf8(out, kToUnicode[b]);
  return out;
}

std::wstring Cp852ToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  // Every table entry fits in 16 bits, so each byte becomes exactly one code unit.
  for (unsigned char b : bytes) out.push_back(static_cast<wchar_t>(kToUnicode[b]));
  return out;
}

std::string WideToCp852(std::wstring_view wide, char replacement) {
  std::string out;
  out.reserve(wide.size());
  // Each code unit is looked up alone, so the two halves of a surrogate pair are not in the table
  // and give two replacement bytes.
  for (wchar_t w : wide) {
    std::optional<uint8_t> b = UnicodeToCp852(static_cast<char32_t>(w));
    out.push_back(b ? static_cast<char>(*b) : replacement);
  }
  return out;
}

Utf8Step DecodeUtf8(std::string_view text) {
  if (text.empty()) return {std::nullopt, 0};
  auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1};
  size_t need;
  char32_t cp;
  char32_t min;
  // The lead byte fixes the sequence length and the smallest code point that length may carry. The
  // minimum is what rejects overlong forms.
  if ((b0 & 0xE0) == 0xC0) {
    need = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {std::nullopt, 1};
  }
  for (size_t i = 1; i < need; ++i) {
    // Text that ends before the sequence is complete gives length 0, meaning "more bytes needed".
    // Length 0 is not an error of the bytes already seen.
    if (i >= text.size()) return {std::nullopt, 0};
    auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {std::nullopt, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {std::nullopt, 1};
  return {cp, need};
}

std::string Utf8ToCp852(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Step step = DecodeUtf8(utf8);
    // An incomplete sequence can only occur at the end, so the whole tail becomes one replacement
    // byte. For example, "a\xC5" becomes "a?".
    if (step.length == 0) {  // cut off at the end
      out += replacement;
      break;
    }
    std::optional<uint8_t> byte;
    if (step.cp) byte = UnicodeToCp852(*step.cp);
    out += byte ? static_cast<char>(*byte) : replacement;
    // A malformed byte has length 1, so decoding resumes at the very next byte.
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  // Uses the char overloads from the header; only a..z change, so CP852 letters pass through.
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only the byte 0x20 is dropped. Tabs and other control bytes stay.
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace skelbo2::platform
