// Code page 852 (DOS Latin-2) and Unicode.
//
// Every text inside the program is CP852 bytes; Unicode appears only at the
// edges: UTF-8 at the terminal, glyphs in page rendering. The table has an
// entry for all 256 bytes: 0x20..0x7E are ASCII, 0x80..0xFF the Latin-2
// letters and box-drawing characters, and the control bytes 0x01..0x1F and
// 0x7F the usual PC glyphs (0x18 0x19 0x1A 0x1B show as arrows), so a report
// line with printer control bytes still shows one glyph per byte.
//
// From Unicode back to CP852 every glyph maps to its byte, with one exception:
// U+00A7 (section sign) is both the PC glyph of 0x15 and the CP852 letter
// 0xF5; it maps back to 0xF5, the text character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skelbo2::platform {

// The Unicode code point shown for a CP852 byte (0x00 gives U+0000).
char32_t Cp852ToUnicode(uint8_t byte);
// The CP852 byte of a code point, if the code page has it: ASCII (control
// characters included) as itself, every other glyph of the table as its byte.
std::optional<uint8_t> UnicodeToCp852(char32_t cp);

// CP852 bytes as UTF-8 (every byte becomes its glyph; 0x00 stays 0x00).
std::string Cp852ToUtf8(std::string_view bytes);
// UTF-8 as CP852; characters the code page lacks, and malformed sequences,
// become `replacement`.
std::string Utf8ToCp852(std::string_view utf8, char replacement = '?');

// CP852 bytes as UTF-16 (Windows' wide strings), one code unit per byte.
std::wstring Cp852ToWide(std::string_view bytes);
// Wide text as CP852; characters the code page lacks become `replacement`.
std::string WideToCp852(std::wstring_view wide, char replacement = '?');

// One UTF-8 sequence from the front of text: the code point and its length in
// bytes. length 0 when text is a valid but incomplete beginning of a sequence
// (more bytes needed); code point nullopt with length 1 when the first byte
// cannot begin a sequence or the sequence is malformed.
struct Utf8Step {
  std::optional<char32_t> cp;
  size_t length = 0;
};
Utf8Step DecodeUtf8(std::string_view text);
// A code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Letter case of ASCII only: a..z and A..Z change, every other byte (the
// Polish letters among them) passes unchanged. Names, aliases, commands and
// settings keys are folded this way, whatever the locale.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// The accent that makes a Polish letter of a plain one.
enum class PolishAccent : uint8_t { kOgonek, kAcute, kStroke, kDotAbove };

// One of the nine Polish letters: its capital and small byte in code page 852,
// the plain capital it is written on, and its accent. Case folding, the plain
// capitals of the scale record, printer overstrikes and the PDF's accent
// marks all derive from this one table.
struct PolishLetter {
  uint8_t capital;
  uint8_t small;
  char plain;
  PolishAccent accent;
};

inline constexpr std::array<PolishLetter, 9> kPolishLetters{{
    {0xA4, 0xA5, 'A', PolishAccent::kOgonek},
    {0x8F, 0x86, 'C', PolishAccent::kAcute},
    {0xA8, 0xA9, 'E', PolishAccent::kOgonek},
    {0x9D, 0x88, 'L', PolishAccent::kStroke},
    {0xE3, 0xE4, 'N', PolishAccent::kAcute},
    {0xE0, 0xA2, 'O', PolishAccent::kAcute},
    {0x97, 0x98, 'S', PolishAccent::kAcute},
    {0x8D, 0xAB, 'Z', PolishAccent::kAcute},
    {0xBD, 0xBE, 'Z', PolishAccent::kDotAbove},
}};

// The Polish letter whose capital or small byte this is; nullptr for any other
// byte.
constexpr const PolishLetter* FindPolishLetter(uint8_t byte) {
  for (const PolishLetter& letter : kPolishLetters)
    if (letter.capital == byte || letter.small == byte) return &letter;
  return nullptr;
}

// The system's USUN_SPACJE: the text with every blank (0x20) removed.
std::string RemoveBlanks(std::string_view text);

// Trimming. A blank is the byte 0x20 and nothing else: a tab, a line end or
// another control byte is text and stays. Each returns a view into text.
constexpr std::string_view TrimLeadingBlanks(std::string_view text) {
  const size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : text.substr(b);
}
constexpr std::string_view TrimTrailingBlanks(std::string_view text) {
  const size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}
// Both ends: the system's ALLTRIM, and the first step of every file name.
constexpr std::string_view TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

// True when text begins with prefix, ASCII letters compared without case.
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
  return true;
}

}  // namespace skelbo2::platform
