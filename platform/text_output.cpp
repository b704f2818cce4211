/*
 * Turns UTF-8 into one buffer of the kind a TextOutput takes (UTF-16 units, CR LF bytes or plain
 * bytes) and hands it over in a single write.
 */
#include "platform/text_output.h"

#include "platform/cp852.h"

namespace skelbo2::platform {

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Step step = DecodeUtf8(utf8);
    // A zero length leaves an unfinished sequence at the end; it is taken whole as one U+FFFD so
    // the loop ends.
    if (step.length == 0) step = {std::nullopt, utf8.size()};  // cut off at the end
    const char32_t cp = step.cp.value_or(U'\uFFFD');
    // Example: U+1F600 gives 0xF600, so the pair is D83D DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    utf8.remove_prefix(step.length);
  }
  return out;
}

bool WriteText(TextOutput& out, std::string_view utf8) {
  if (utf8.empty()) return true;
  switch (out.kind()) {
    case TextOutput::Kind::kConsoleUnits:
      return out.WriteUnits(Utf8ToUtf16(utf8));
    case TextOutput::Kind::kCrLfBytes: {
      std::string lines;
      // Room for about one CR per 40 bytes; only a capacity hint.
      lines.reserve(utf8.size() + utf8.size() / 40);
      for (char c : utf8) {
        if (c == '\n') lines.push_back('\r');
        lines.push_back(c);
      }
      return out.WriteBytes(lines);
    }
    case TextOutput::Kind::kBytes:
      break;
  }
  return out.WriteBytes(utf8);
}

}  // namespace skelbo2::platform
