// Reading report lines for the PDF converter.
//
// Lines are looked for in a window of 400 bytes from the read position:
//   - a CR LF in the window ends the line at the first CR LF (a lone CR
//     before it stays in the line);
//   - a line of 399 bytes whose CR LF straddles the window's end is still
//     one line, and its LF is taken with it;
//   - otherwise a CR ends the line at the first CR;
//   - a window without CR is a piece of a long line: its first 399 bytes are
//     a line of their own and the rest follows in the next read;
//   - a last line without a line end is a line too.
// No byte of the file is lost. At the end of the file every read gives an
// empty line.
//
// The file is read in large blocks, so one line costs no system call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace skelbo2::pdf {

class LineReader {
 public:
  // file may be null: an input that could not be opened reads as empty.
  explicit LineReader(platform::File* file);

  // True once every byte of the file has been delivered.
  bool AtEnd() const { return position_ >= size_; }
  uint64_t position() const { return position_; }
  uint64_t size() const { return size_; }

  // The PDF converter's FREADLINE: the next line without its line end (see
  // above).
  std::string ReadLine();

  static constexpr size_t kWindow = 400;

 private:
  // Makes at least n bytes from position_ available in the block (fewer at
  // the end of the file); returns how many are.
  size_t Fill(size_t n);

  platform::File* file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::string block_;       // file bytes from block_start_
  uint64_t block_start_ = 0;
};

}  // namespace skelbo2::pdf
