// The memo editor's text model: a text turned into lines when editing starts
// and the lines turned back into a text when it ends. Must hold, for any text:
//   - the lines hand back exactly the text the loading rules keep: each soft
//     break (0x8D LF, with a space before it when there is one) becomes one
//     space; the line end is CR when the text has CR and no LF, LF when it has
//     LF and no CR, else CR LF; with CR LF, a lone LF inside a line is removed
//     and a lone CR stays in its line as a byte of text; every line end comes
//     back as CR LF, and a long line broken by word wrap comes back whole;
//   - no ordinary line is longer than the wrap column; a soft piece is at
//     most one longer, and then ends in the space it was broken after; no
//     line holds its line end;
//   - a soft piece is never the last line.
// Built independently of the model, from the loading rules.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/memo_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kWrap = 160;

// Rule 1: soft breaks to one space.
std::string WithoutSoftBreaks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
      if (i > 0 && text[i - 1] == ' ') out.pop_back();  // the space copied just before
      out += ' ';
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The text the lines must give back.
std::string Expected(std::string_view original) {
  const std::string text = WithoutSoftBreaks(original);
  const bool cr = text.find('\r') != std::string::npos, lf = text.find('\n') != std::string::npos;
  std::string out;
  if (cr && !lf) {
    for (char c : text) out += c == '\r' ? std::string("\r\n") : std::string(1, c);
  } else if (lf && !cr) {
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) continue;  // lone LF dropped
      out += text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view text = skelbo2::fuzz::Bytes(data, size);
  const auto lines = skelbo2::console::MemoLines::FromText(text, kWrap);
  FUZZ_CHECK(lines.size() >= 1);
  const bool cr = text.find('\r') != std::string_view::npos;
  const bool lf = text.find('\n') != std::string_view::npos;  // soft breaks included
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i].text;
    if (lines[i].soft && line.size() == static_cast<size_t>(kWrap) + 1) FUZZ_CHECK(line.back() == ' ');
    else FUZZ_CHECK(line.size() <= static_cast<size_t>(kWrap));
    if (cr && !lf) FUZZ_CHECK(line.find('\r') == std::string::npos);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
  }
  FUZZ_CHECK(!lines[lines.size() - 1].soft);
  FUZZ_CHECK(lines.ToText() == Expected(text));
  return 0;
}
