// The multi-line text editing widget: a text edited full-screen inside a
// window, with word wrap, insert and overwrite, and a key hook through which
// the caller adds its own commands.
//
//   console::MemoOptions opts;
//   opts.top = 1; opts.left = 1; opts.bottom = 22; opts.right = 78;
//   opts.hook = [](int mode, int line, int column) { ... return 0; };
//   std::string edited = console::MemoEdit(text, opts);
//
// The text is code page 852 bytes; its lines and their soft breaks are
// described in console/memo_lines.h. The window shows as many lines as it has
// rows; sideways it shows the text from its first column while the cursor
// fits, else with the cursor on its last column. The cursor starts at the
// start of the text. MemoEdit returns only through its save-and-exit action
// (Ctrl-W / Ctrl-End 23, Alt-W 273, or a hook result of 23), with the lines
// joined into a text again.
//
// The key hook. It is called with a mode, the cursor's line (from 1) and its
// column (from 0):
//   mode 3   when the widget starts, again until the hook returns 0;
//   mode 0   when no key is waiting, just before the widget waits for one
//            (the result is ignored);
//   mode 1/2 for every key read (1 while the text is unchanged, 2 after it was
//            changed), before the key is handled; the key is then the last
//            key (console::LastKey).
// Result 0: the widget handles the key itself, if its code is 1..256, 23 or
// 273 and not one of 10, 11, 12, 14, 15, 16, 17, 20, 21; any other key is
// ignored. Result 1..31 or 273: handled as if that key had been pressed (so
// 23 ends the editing). Any other result: the key is ignored. Without a hook
// every key is handled as with result 0.
// Hot keys (console::SetHotKey) are consulted only while the widget handles a
// key itself, so only codes 1..256 can reach them: the calculator's Alt-K does
// not act here, F1 runs its binding.
//
// Default key handling (text columns from 1):
//   Up, Down            previous, next line (the column is kept)
//   Left                previous column; from column 1 to the end of the previous line
//   Right               next column; from just after the last character to
//                       column 1 of the next line
//   Ctrl-Left/Right     previous, next word (words are separated by spaces)
//   Home, End           column 1; just after the last character
//   Ctrl-Home           column 1 of the first line in the window
//   PgUp, PgDn          one window up, down (to the first or the last line
//                       when less than a window remains)
//   Ctrl-PgUp/PgDn      start of the first line; end of the last line
//   Enter               insert mode: splits the line at the cursor; overwrite
//                       mode: adds an empty line after the last one; both go
//                       to column 1 of the next line
//   Ins                 switches insert/overwrite and the global insert
//                       setting; cursor shape 1 in insert mode, 2 in overwrite
//   Del                 deletes the character at the cursor; at or after the
//                       end of the line joins the next line (spaces fill up
//                       to the cursor)
//   Backspace           deletes the character before the cursor; in column 1
//                       joins the line to the previous one (one trailing space
//                       of that line dropped)
//   Tab                 before column wrap - 2 * tab: inserts tab spaces (in
//                       insert mode or at the end of the line) and moves tab
//                       columns right
//   Ctrl-Y              deletes the line; the last or only line is emptied
//   32..255 (not 127)   inserted at the cursor (insert mode, or after the end
//                       of the line: spaces fill up to the cursor), else written
//                       over the character at the cursor
// A line that grows longer than the wrap column is joined with the soft lines
// that follow it and broken again (MemoLines::Rewrap); the cursor follows its
// character. When a line is deleted, the line before it keeps a line end if
// the deleted one had one, so no two lines run together unseen.
//
// Cost of a key: one window redraw plus the edit at the cursor; it does not
// depend on the length of the text (a rewrap costs the length of the wrapped
// paragraph).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "console/memo_lines.h"

namespace skelbo2::console {

// Modes of the key hook.
namespace memo_mode {
inline constexpr int kIdle = 0;
inline constexpr int kUnchanged = 1;
inline constexpr int kChanged = 2;
inline constexpr int kInit = 3;
}  // namespace memo_mode

// Results of the key hook besides key codes.
inline constexpr int kMemoDefault = 0;
inline constexpr int kMemoSaveExit = 23;

using MemoHook = std::function<int(int mode, int line, int column)>;

struct MemoOptions {
  int top = 0, left = 0, bottom = 24, right = 79;  // the window, inclusive
  bool editable = true;                            // false: keys that change the text do nothing
  MemoHook hook;                                   // none: every key handled by default
  int wrap_column = 160;                           // lines longer than this are broken softly
  int tab_width = 4;
};

// The editing state and the default key handling, without the screen.
class MemoEditor {
 public:
  MemoEditor(std::string_view text, const MemoOptions& options);

  // Handles one key by default (the key table above). Returns false for the
  // save-and-exit keys, true otherwise.
  bool HandleKey(int code);

  // Puts the cursor at a line and column (from 0; the line is cut to the
  // last one, the column may stand beyond the end of the line).
  void SetCursor(size_t line, size_t column);

  std::string Text() const { return lines_.ToText(); }
  const MemoLines& lines() const { return lines_; }
  size_t line() const { return line_; }      // cursor line, from 0
  size_t column() const { return column_; }  // cursor column, from 0
  bool changed() const { return changed_; }
  // The first line shown in the window and the first column shown.
  size_t top_line() const { return top_; }
  size_t left_column() const { return left_; }

  // Draws the window and puts the screen cursor on the cursor.
  void Draw() const;
  void PlaceCursor() const;

 private:
  int rows() const { return options_.bottom - options_.top + 1; }
  int cols() const { return options_.right - options_.left + 1; }
  MemoLine& current() { return lines_[line_]; }
  size_t length() const { return lines_[line_].text.size(); }
  // Keeps the cursor inside the window, scrolling as little as possible.
  void FollowCursor();
  // After an edit: rewrap the current line when it became too long.
  void Edited();

  void WordLeft();
  void WordRight();
  void Enter();
  void Delete();
  void Backspace();
  void Tab();
  void DeleteLine();
  void Type(char c);
  void PadToCursor();

  MemoOptions options_;
  MemoLines lines_;
  size_t line_ = 0, column_ = 0;
  size_t top_ = 0, left_ = 0;
  bool changed_ = false;
};

// Edits text in the window until the save-and-exit action; returns the edited text.
std::string MemoEdit(std::string_view text, const MemoOptions& options);

}  // namespace skelbo2::console
