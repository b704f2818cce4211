#include "print/typefile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/error_report.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "print/output.h"
#include "print/print_file.h"

namespace skelbo2::print {

void PrintFileRaw(std::string_view name, int margin, int64_t first, int64_t last) {
  console::CallPlace place("PRNTYPEFILE");
  std::unique_ptr<platform::File> file = OpenFileToPrint(name);
  if (!file) return;
  const bool printer_was = print::SetPrinterOutput(true);
  print::Print("\r\n");

  const std::string pad(static_cast<size_t>(std::max(margin, 0)), ' ');
  // The file is read ahead in large pieces; the blocks of the algorithm are
  // cut from them, so a block read again costs no system call.
  constexpr size_t kReadAhead = 1 << 20;
  std::vector<char> window(kReadAhead);
  uint64_t window_pos = 0;
  size_t window_len = 0;
  bool window_at_eof = false;
  auto block_at = [&](uint64_t at, size_t& n) -> const char* {
    bool inside = at >= window_pos && at <= window_pos + window_len;
    if (!inside || (at + kTypeFileBlock > window_pos + window_len && !window_at_eof)) {
      auto read = file->ReadAt(at, window);
      window_pos = at;
      window_len = read.ok() ? *read : 0;
      window_at_eof = window_len < window.size();
    }
    const size_t offset = static_cast<size_t>(at - window_pos);
    n = std::min(kTypeFileBlock, window_len - offset);
    return window.data() + offset;
  };
  // Lines are handed to the destination as they stand in the read-ahead
  // window: consecutive lines without a margin go in one piece.
  const char* run = nullptr;
  size_t run_len = 0;
  auto flush = [&] {
    if (run_len > 0) print::Print(std::string_view(run, run_len));
    run_len = 0;
  };
  auto send = [&](const char* p, size_t len, bool with_margin) {
    if (with_margin && !pad.empty()) {
      flush();
      print::Print(pad);
    }
    if (run_len > 0 && run + run_len == p) {
      run_len += len;
      return;
    }
    flush();
    run = p;
    run_len = len;
  };
  uint64_t pos = 0;     // file offset of the block: always the start of a line
  int64_t line = 1;     // number of the line that begins at `start`
  bool ended = line >= last;
  while (!ended) {
    size_t n = 0;
    const char* b = block_at(pos, n);
    if (n == 0) break;
    size_t start = 0;  // first byte of the current line in the block
    size_t i = 0;
    while (i < n) {
      const void* cr = std::memchr(b + i, '\r', n - i);
      if (!cr) {
        i = n;
        break;
      }
      i = static_cast<size_t>(static_cast<const char*>(cr) - b);
      if (i + 1 >= n) break;  // the byte that goes with this CR is in the next block
      i += 2;
      if (line >= first) send(b + start, i - start, true);
      ++line;
      start = i;
      if (line >= last) {
        ended = true;
        break;
      }
    }
    if (!ended) {
      if (n < kTypeFileBlock) {
        // The file has no more bytes: its last line has no line end.
        if (start < n && line >= first) send(b + start, n - start, true);
        ended = true;
      } else if (start == 0) {
        // One line fills the whole block: it goes as it is, and reading goes on after it.
        if (line >= first) send(b, n, false);
        pos += n;
      } else {
        pos += start;  // the cut line begins the next block
      }
    }
    flush();  // the next block may refill the window
  }
  file.reset();
  print::SetPrinterOutput(printer_was);
}

}  // namespace skelbo2::print
