// The PDF converter's line reader and its handling of control bytes, on any
// report file. Must hold:
//   - the reader delivers every byte: each line is the bytes at its start,
//     followed by nothing, a CR, or the CR LF that ended it; no line holds
//     more than 399 bytes or a CR LF; the end is reached, then reads give
//     empty lines;
//   - each line, however odd its printer sequences and overstrikes, turns
//     into text objects whose strings are well-formed PDF literals: every
//     string closes where it should (no bare parenthesis, backslashes in
//     escaped pairs), so no report line can change the page's drawing
//     commands; the size chosen is 8 or 16 points.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "pdf/pdf_line.h"
#include "pdf/pdf_reader.h"
#include "platform/env.h"

namespace {

// Every "(" ... ")" string literal in the text objects is closed by the
// parenthesis before " Tj", with nothing unescaped inside it.
void CheckLiterals(std::string_view objects) {
  size_t at = 0;
  while ((at = objects.find(" Td\n (", at)) != std::string_view::npos) {
    size_t i = at + 6;
    bool closed = false;
    while (i < objects.size()) {
      const char c = objects[i];
      if (c == '\\') {
        FUZZ_CHECK(i + 1 < objects.size());
        i += 2;
        continue;
      }
      FUZZ_CHECK(c != '(');
      if (c == ')') {
        closed = true;
        break;
      }
      ++i;
    }
    FUZZ_CHECK(closed);
    FUZZ_CHECK(objects.substr(i, 4) == ") Tj");
    at = i;
  }
  FUZZ_CHECK(objects.find(" Td\n (") != std::string_view::npos);  // the line's own text at least
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace pdf = skelbo2::pdf;
  namespace platform = skelbo2::platform;
  if (size > 32 * 1024) return 0;
  skelbo2::fuzz::EnterWorkDir();
  const std::string_view bytes = skelbo2::fuzz::Bytes(data, size);
  skelbo2::fuzz::WriteFile("report.txt", bytes);
  platform::OpenOptions opts;
  opts.access = platform::Access::kRead;
  opts.share = platform::Share::kShared;
  auto file = platform::Env::Default().Open("report.txt", opts);
  FUZZ_CHECK(file.ok());

  pdf::LineReader reader(file.value().get());
  pdf::LineState state;
  int y = 800;
  while (!reader.AtEnd()) {
    const uint64_t start = reader.position();
    const std::string line = reader.ReadLine();
    const uint64_t end = reader.position();
    FUZZ_CHECK(end > start);
    FUZZ_CHECK(line.size() < pdf::LineReader::kWindow);
    FUZZ_CHECK(line.find("\r\n") == std::string::npos);
    FUZZ_CHECK(bytes.substr(start, line.size()) == line);
    const std::string_view ending = bytes.substr(start + line.size(), end - start - line.size());
    FUZZ_CHECK(ending.empty() || ending == "\r" || ending == "\r\n");

    const std::string text = pdf::ConvertLine(state, pdf::PrepareLine(line));
    FUZZ_CHECK(state.font_size == 8 || state.font_size == 16);
    FUZZ_CHECK(text.find_first_of("()") == std::string::npos);
    CheckLiterals(pdf::TextObjects(state, text, y));
    y = y > 40 ? y - state.line_spacing : 800;
  }
  FUZZ_CHECK(reader.position() == size);
  FUZZ_CHECK(reader.ReadLine().empty());
  return 0;
}
