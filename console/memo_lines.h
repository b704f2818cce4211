// The text model of the multi-line editing widget: an ordered list of lines,
// each a text and a soft-break flag, and the conversions between a text and
// such a list.
//
// A soft line is a piece of a longer line that was broken by word wrap: no
// line end follows it when the lines are joined into a text again. There is
// always at least one line.
//
// Text to lines (when editing starts):
//  1. every soft break of a saved text (byte 0x8D followed by LF, with a space
//     before it when there is one) becomes a single space;
//  2. the line end is CR when the text has a CR and no LF, LF when it has an
//     LF and no CR, otherwise CR LF (whether or not its first CR is followed
//     by LF);
//  3. the text is cut at each line end; with CR LF, LF bytes left inside a
//     line are removed. A text ending with a line end has an empty last line;
//     an empty text is one empty line;
//  4. a line longer than the wrap column is broken into soft pieces (Break).
//
// Lines to text (when editing ends): each line followed by CR LF, except a
// soft line and the last line.
//
// Storage. Lines live in a gap buffer: the lines before the gap in order, the
// lines after it in reverse order. Editing happens at the cursor, so an
// insertion or deletion there costs the same in a text of a hundred lines or a
// million; moving the gap costs one line move per line travelled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::console {

struct MemoLine {
  std::string text;
  bool soft = false;  // broken by word wrap: no line end follows
};

class MemoLines {
 public:
  MemoLines() { before_.emplace_back(); }

  // The lines of a text, broken at wrap_column (see the file comment).
  static MemoLines FromText(std::string_view text, int wrap_column);
  // The text of the lines, with CR LF after every line that is neither soft nor last.
  std::string ToText() const;

  size_t size() const { return before_.size() + after_.size(); }
  MemoLine& operator[](size_t i) {
    return i < before_.size() ? before_[i] : after_[after_.size() - 1 - (i - before_.size())];
  }
  const MemoLine& operator[](size_t i) const {
    return i < before_.size() ? before_[i] : after_[after_.size() - 1 - (i - before_.size())];
  }

  // Inserts a line before index i (i == size() appends).
  void Insert(size_t i, MemoLine line);
  // Removes line i; the last remaining line is never removed (it is emptied).
  void Erase(size_t i);

  // Joins line i with the soft lines that follow it (line i and each soft
  // line after it take the next line along) and breaks the result again at
  // wrap_column; the last part loses its trailing spaces. offset is a byte
  // offset in line i; on return it is turned into the line index (line) and
  // the column in that line (offset) where the same text stands.
  void Rewrap(size_t i, int wrap_column, size_t& line, size_t& offset);

  // Breaks a text longer than wrap_column into pieces: each piece ends after
  // the last space among the first wrap_column + 1 characters (the space stays
  // at its end), or after wrap_column characters when no space follows the
  // first character; the rest is broken the same way. The last piece is the
  // remainder (at most wrap_column long). A short text is one piece.
  static std::vector<std::string> Break(std::string_view text, int wrap_column);

 private:
  // Moves the gap so that exactly i lines stand before it.
  void MoveGap(size_t i);

  std::vector<MemoLine> before_;
  std::vector<MemoLine> after_;  // reversed: after_.back() is line before_.size()
};

}  // namespace skelbo2::console
