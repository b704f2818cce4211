#include "pdf/pdf_reader.h"

#include <algorithm>
#include <string_view>

namespace skelbo2::pdf {
namespace {
constexpr size_t kBlock = 64 * 1024;
}  // namespace

LineReader::LineReader(platform::File* file) : file_(file) {
  if (file_) {
    auto size = file_->Size();
    size_ = size.ok() ? *size : 0;
  }
}

size_t LineReader::Fill(size_t n) {
  uint64_t have_end = block_start_ + block_.size();
  if (position_ < block_start_ || position_ + n > have_end) {
    if (position_ < have_end && position_ >= block_start_) {
      block_.erase(0, position_ - block_start_);
    } else {
      block_.clear();
    }
    block_start_ = position_;
    size_t want = std::max(n, kBlock);
    size_t old = block_.size();
    if (file_ && old < want && block_start_ + old < size_) {
      block_.resize(want);
      auto got = file_->ReadAt(block_start_ + old, std::span<char>(block_.data() + old, want - old));
      block_.resize(old + (got.ok() ? *got : 0));
    }
    // A file that ended early (cut by another program, or unreadable) ends here.
    if (block_.empty() && position_ < size_) size_ = position_;
  }
  uint64_t avail = block_start_ + block_.size() - position_;
  return static_cast<size_t>(std::min<uint64_t>(avail, n));
}

std::string LineReader::ReadLine() {
  // One byte past the window tells whether a CR at its end is followed by LF.
  size_t avail = Fill(kWindow + 1);
  std::string_view data(block_.data() + (position_ - block_start_), avail);
  std::string_view window = data.substr(0, kWindow);

  size_t crlf = window.find("\r\n");
  if (crlf != std::string_view::npos) {
    position_ += crlf + 2;
    return std::string(window.substr(0, crlf));
  }
  if (window.size() == kWindow && window.back() == '\r' && data.size() > kWindow && data[kWindow] == '\n') {
    position_ += kWindow + 1;
    return std::string(window.substr(0, kWindow - 1));
  }
  size_t cr = window.find('\r');
  if (cr != std::string_view::npos) {
    position_ += cr + 1;
    return std::string(window.substr(0, cr));
  }
  // No line end in the window: a piece of a long line, or the unterminated last line.
  size_t take = std::min(window.size(), kWindow - 1);
  position_ += take;
  return std::string(window.substr(0, take));
}

}  // namespace skelbo2::pdf
