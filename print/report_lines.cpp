#include "print/report_lines.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "console/console.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "print/output.h"

namespace skelbo2::print {
namespace {

constexpr size_t kBlock = 64 * 1024;

std::unique_ptr<platform::File> OpenSource(std::string_view name) {
  auto in = core::rt().env().Open(name, {platform::Access::kRead, platform::Share::kShared,
                                         platform::Disposition::kOpenExisting});
  return in.ok() ? std::move(*in) : nullptr;
}

// The print file of MakePrintFile, gathered into blocks before they go through
// print capture: one Print per block, not two calls per line. A line end is
// what NewLine writes to the printer file: CR LF (the margin is 0 here).
class PrintFile {
 public:
  explicit PrintFile(std::string_view target) : capture_(target) {
    block_.reserve(kBlock + kLineWindow + kPclSetup.size() + 2);
  }
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;
  // Writes the rest and ends print capture. (Not in a destructor: a write
  // error may end the program, which unwinds through here; the capture then
  // ends quietly, with the lines gathered since the last block lost.)
  void Close() {
    Flush();
    (void)capture_.End();
  }

  void Print(std::string_view bytes) { block_ += bytes; }
  void NewLine() {
    block_ += "\r\n";
    if (block_.size() >= kBlock) Flush();
  }
  void PrintLine(std::string_view line) {
    Print(line);
    NewLine();
  }

 private:
  void Flush() {
    print::Print(block_);
    block_.clear();
  }
  CaptureGuard capture_;
  std::string block_;
};

// The body shared by the three forms of MakePrintFile: opens source and hands
// each line to handle, which returns false to stop reading; then one more empty
// line.
template <typename Handle>
void CopyLines(std::string_view source, std::string_view target, Handle handle) {
  PrintFile out(target);
  if (auto in = OpenSource(source)) {
    ReportLineReader reader(in.get());
    while (!reader.AtEnd()) {
      if (!handle(out, reader.ReadLine())) break;
    }
  }
  out.NewLine();
  out.Close();
}

}  // namespace

ReportLineReader::ReportLineReader(platform::File* file) : file_(file) {
  if (file_) {
    auto size = file_->Size();
    size_ = size.ok() ? *size : 0;
  }
}

size_t ReportLineReader::Fill() {
  uint64_t have_end = block_start_ + block_used_;
  if (position_ + kLineWindow > have_end && have_end < size_) {
    // Keep the bytes not yet delivered, then read on behind them.
    size_t keep = static_cast<size_t>(have_end - position_);
    std::copy(block_.begin() + static_cast<ptrdiff_t>(position_ - block_start_),
              block_.begin() + static_cast<ptrdiff_t>(block_used_), block_.begin());
    block_start_ = position_;
    block_used_ = keep;
    if (block_.size() < kBlock) block_.resize(kBlock);
    auto got = file_->ReadAt(block_start_ + keep, std::span<char>(block_.data() + keep, kBlock - keep));
    block_used_ += got.ok() ? *got : 0;
    // A file that ends early (cut by another program, or unreadable) ends here.
    if (block_start_ + block_used_ < size_ && (!got.ok() || *got == 0)) size_ = block_start_ + block_used_;
  }
  uint64_t avail = block_start_ + block_used_ - position_;
  return static_cast<size_t>(std::min<uint64_t>(avail, kLineWindow));
}

LineCut CutLine(std::string_view window) {
  size_t k = window.substr(0, kLineWindow).find("\r\n");
  if (k != std::string_view::npos) return {k, k + 2};
  // No line end within reach: a piece of a long line, or the last line of a
  // file that does not end in CR LF. Never more than one piece.
  size_t take = std::min(window.size(), kLinePiece);
  return {take, take};
}

std::string_view ReportLineReader::ReadLine() {
  if (AtEnd()) return {};
  size_t avail = Fill();
  std::string_view window(block_.data() + (position_ - block_start_), avail);
  LineCut cut = CutLine(window);
  position_ += cut.advance;
  return window.substr(0, cut.length);
}

bool LineMatches(std::string_view line, std::string_view text, bool trim_right) {
  std::string_view t = platform::TrimLeadingBlanks(line);
  if (trim_right) t = platform::TrimTrailingBlanks(t);
  if (t.size() < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (platform::AsciiUpper(t[i]) != text[i]) return false;
  }
  return true;
}

bool CopyTextFile(std::string_view source, std::string_view target, const LineRewrite& rewrite) {
  platform::Env& env = core::rt().env();
  auto out = env.Open(target, {platform::Access::kReadWrite, platform::Share::kShared,
                               platform::Disposition::kCreateAlways});
  if (!out.ok()) return false;
  auto in = OpenSource(source);
  if (!in) return true;
  ReportLineReader reader(in.get());
  std::string buffer;
  buffer.reserve(kBlock + kLineWindow + 2);
  uint64_t written = 0;
  bool complete = true;
  auto flush = [&] {
    if (buffer.empty() || !complete) return;
    if (!(*out)->WriteAt(written, buffer).ok()) complete = false;
    written += buffer.size();
    buffer.clear();
  };
  while (!reader.AtEnd() && complete) {
    std::string_view line = reader.ReadLine();
    if (rewrite) {
      buffer += rewrite(line);
    } else {
      buffer += line;
    }
    buffer += "\r\n";
    if (buffer.size() >= kBlock) flush();
  }
  flush();
  return complete;
}

void WriteTextFile(std::string_view text, std::string_view file) {
  CaptureGuard capture(file);
  Print(text);
  NewLine();
  (void)capture.End();
  console::SetCursorShape(1);
}

void MakePrintFile(std::string_view source, std::string_view target, std::string_view from,
                   std::string_view to) {
  bool begun = false;
  CopyLines(source, target, [&](PrintFile& out, std::string_view line) {
    if (!begun) {
      if (!LineMatches(line, from)) return true;
      // The set-up codes share the first line with the from-line, which
      // never ends the range itself.
      out.Print(kCondensedSetup);
      out.PrintLine(line);
      begun = true;
      return true;
    }
    out.PrintLine(line);
    return to.empty() || !LineMatches(line, to);
  });
}

void MakePrintFile(std::string_view source, std::string_view target, int blank_lines) {
  bool first = true;
  const bool pcl = core::rt().suite().printer_kind.starts_with("PACKARD");
  CopyLines(source, target, [&](PrintFile& out, std::string_view line) {
    if (first) {
      first = false;
      out.Print(pcl ? kPclSetup : kCondensedSetup);
      for (int i = 0; i < blank_lines; ++i) out.NewLine();
    }
    out.PrintLine(line);
    return true;
  });
}

void MakePrintFile(std::string_view source, std::string_view target) {
  CopyLines(source, target, [](PrintFile& out, std::string_view line) {
    out.PrintLine(line);
    return true;
  });
}

std::string FindLineRange(std::string_view file, std::string_view from, std::string_view to) {
  int first = 0, last = 0;
  if (auto in = OpenSource(file)) {
    ReportLineReader reader(in.get());
    for (int k = 1; !reader.AtEnd() && k <= kLastLineNumber; ++k) {
      std::string_view line = reader.ReadLine();
      if (first == 0 && LineMatches(line, from, true)) {
        first = k;
        if (to.empty()) {
          last = kLastLineNumber;
          break;
        }
      }
      // Tested on the from-line too: a line that matches both is a range of one.
      if (first > 0 && LineMatches(line, to, true)) {
        last = k;
        break;
      }
    }
  }
  if (first == 0) first = 1;
  if (last == 0) last = kLastLineNumber;
  char out[32];
  std::snprintf(out, sizeof out, "%6d%6d", first, last);
  return out;
}

}  // namespace skelbo2::print
