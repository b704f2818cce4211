#include "print/typefile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/errorsys.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "report/output.h"

namespace skelbo2::print {
namespace {

constexpr int kOpenErrorSubcode = 2011;

// Opens the report file, asking the error handler while it fails; nullptr
// after "Default".
std::unique_ptr<platform::File> OpenReport(std::string_view name) {
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;
  opts.share = platform::Share::kShared;
  opts.disposition = platform::Disposition::kOpenExisting;
  for (;;) {
    auto file = core::rt().env().Open(name, opts);
    if (file.ok()) return std::move(*file);
    core::ErrorRecord e;
    e.gen_code = core::gen::kOpen;
    e.subsystem = "BASE";
    e.subcode = kOpenErrorSubcode;
    e.description = "Open Error: " + std::string(name);
    e.os_code = file.error();
    e.can_retry = true;
    e.can_default = true;
    if (core::Raise(e) == core::ErrorAnswer::kDefault) return nullptr;
  }
}

}  // namespace

void PrnTypeFile(std::string_view name, int margin, int64_t first, int64_t last) {
  console::CallPlace place("PRNTYPEFILE");
  std::unique_ptr<platform::File> file = OpenReport(name);
  if (!file) return;
  const bool printer_was = report::SetPrinterOutput(true);
  report::Print("\r\n");

  const std::string pad(static_cast<size_t>(std::max(margin, 0)), ' ');
  std::vector<char> block(kTypeFileBlock);
  std::string out;
  out.reserve(kTypeFileBlock + kTypeFileBlock / 2);
  uint64_t pos = 0;     // file offset of the block: always the start of a line
  int64_t line = 1;     // number of the line that begins at `start`
  bool ended = line >= last;
  while (!ended) {
    auto read = file->ReadAt(pos, block);
    const size_t n = read.ok() ? *read : 0;
    if (n == 0) break;
    const char* b = block.data();
    size_t start = 0;  // first byte of the current line in the block
    size_t i = 0;
    out.clear();
    while (i < n) {
      if (b[i] != '\r') {
        ++i;
        continue;
      }
      if (i + 1 >= n) break;  // the byte that goes with this CR is in the next block
      i += 2;
      if (line >= first) {
        out += pad;
        out.append(b + start, i - start);
      }
      ++line;
      start = i;
      if (line >= last) {
        ended = true;
        break;
      }
    }
    if (!ended) {
      if (n < block.size()) {
        // The file has no more bytes: its last line has no line end.
        if (start < n && line >= first) {
          out += pad;
          out.append(b + start, n - start);
        }
        ended = true;
      } else if (start == 0) {
        // One line fills the whole block: it goes as it is, and reading goes on after it.
        if (line >= first) out.append(b, n);
        pos += n;
      } else {
        pos += start;  // the cut line begins the next block
      }
    }
    if (!out.empty()) report::Print(out);
  }
  file.reset();
  report::SetPrinterOutput(printer_was);
}

}  // namespace skelbo2::print
