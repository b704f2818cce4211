/*
 * Wraps a MemoLines text with a cursor (line_, column_) and a window origin (top_, left_).
 * HandleKey sends each key to a movement step or an editing helper; edits set changed_, and Edited
 * rewraps a line that grew past the wrap column. FollowCursor then scrolls so the cursor stays
 * inside the window. MemoEdit runs the loop: draw, call the hook, turn its result into an action,
 * filter it with Handled, let hot keys take it first, and return the joined text when HandleKey
 * returns false.
 */
#include "console/memo_widget.h"

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "console/field_entry.h"

namespace skelbo2::console {
namespace {

constexpr int kCursorInsert = 1;
constexpr int kCursorOverwrite = 2;
// Alt-W: ends the editing like Ctrl-W.
constexpr int kAltW = key::kAltW;

// The insert flag lives in Entry(), which Ins also writes, so the mode set here outlasts this
// widget.
bool InsertMode() {
  return Entry().insert;
}

// Control codes the default handling never takes (Ctrl-Enter and Ctrl-K, L,
// N, O, P, Q, T, U).
constexpr int kRefused[] = {10, 11, 12, 14, 15, 16, 17, 20, 21};

// Whether the widget's default handling takes the key at all.
bool Handled(int code) {
  // The refused list is checked before the range, so these codes are dropped although they lie in
  // 1..256; action 0 fails the range test.
  if (std::find(std::begin(kRefused), std::end(kRefused), code) != std::end(kRefused)) return false;
  return (code >= 1 && code <= 256) || code == kAltW;
}

}  // namespace

MemoEditor::MemoEditor(std::string_view text, const MemoOptions& options)
    : options_(options), lines_(MemoLines::FromText(text, options.wrap_column)) {}

void MemoEditor::SetCursor(size_t line, size_t column) {
  // lines_ always keeps at least one line, so size() - 1 cannot wrap around.
  line_ = std::min(line, lines_.size() - 1);
  column_ = column;
  FollowCursor();
}

void MemoEditor::FollowCursor() {
  const size_t r = static_cast<size_t>(std::max(rows(), 1));
  const size_t c = static_cast<size_t>(std::max(cols(), 1));
  if (line_ < top_) top_ = line_;
  if (line_ >= top_ + r) top_ = line_ - r + 1;
  // Sideways the window shows the text from its first column while the
  // cursor fits, else with the cursor on its last column.
  left_ = column_ >= c ? column_ - c + 1 : 0;
}

void MemoEditor::Edited() {
  changed_ = true;
  // Rewrap takes line_ as the paragraph start by value and writes the cursor's new line and column
  // back into line_ and column_.
  if (length() > static_cast<size_t>(options_.wrap_column))
    lines_.Rewrap(line_, options_.wrap_column, line_, column_);
}

void MemoEditor::PadToCursor() {
  // The column may stand past the end of the line; spaces fill the gap so an insertion lands
  // exactly at the cursor.
  if (length() < column_) current().text.append(column_ - length(), ' ');
}

void MemoEditor::WordLeft() {
  for (;;) {
    const std::string& t = current().text;
    size_t c = std::min(column_, t.size());
    while (c > 0 && t[c - 1] == ' ') --c;
    if (c > 0) {
      while (c > 0 && t[c - 1] != ' ') --c;
      column_ = c;
      return;
    }
    if (line_ == 0) {
      column_ = 0;
      return;
    }
    --line_;
    column_ = length();
  }
}

// Leaves the current word, then skips spaces, crossing to column 0 of following lines; on the last
// line it stops at its end.
void MemoEditor::WordRight() {
  const std::string* t = &current().text;
  size_t c = column_;
  while (c < t->size() && (*t)[c] != ' ') ++c;
  for (;;) {
    while (c < t->size() && (*t)[c] == ' ') ++c;
    if (c < t->size() || line_ + 1 >= lines_.size()) {
      column_ = c;
      return;
    }
    ++line_;
    t = &current().text;
    c = 0;
  }
}

void MemoEditor::Enter() {
  if (options_.editable && InsertMode()) {
    MemoLine& line = current();
    const size_t at = std::min(column_, line.text.size());
    // The rest keeps the old soft flag so a wrapped paragraph still continues after it, and the
    // first part gets a line end.
    MemoLine rest{line.text.substr(at), line.soft};
    line.text.erase(at);
    line.soft = false;
    lines_.Insert(line_ + 1, std::move(rest));
    changed_ = true;
  } else if (options_.editable && line_ + 1 == lines_.size()) {
    lines_.Insert(line_ + 1, MemoLine{});
    changed_ = true;
  }
  // When nothing was inserted on the last line, the cursor stays on that line and only goes to
  // column 0.
  if (line_ + 1 < lines_.size()) ++line_;
  column_ = 0;
}

void MemoEditor::Delete() {
  if (column_ < length()) {
    current().text.erase(column_, 1);
    changed_ = true;
    return;
  }
  // At or past the line end the next line is joined; for "ab" with the cursor at 4 and next line
  // "cd" the result is "ab  cd".
  if (line_ + 1 >= lines_.size()) return;
  PadToCursor();
  // The next line is moved out before Erase, which shifts the lines behind it.
  MemoLine next = std::move(lines_[line_ + 1]);
  lines_.Erase(line_ + 1);
  current().text += next.text;
  current().soft = next.soft;
  Edited();
}

void MemoEditor::Backspace() {
  if (column_ > 0) {
    // A cursor past the line end only moves left; nothing is deleted.
    if (column_ <= length()) {
      current().text.erase(column_ - 1, 1);
      changed_ = true;
    }
    --column_;
    return;
  }
  if (line_ == 0) return;
  MemoLine line = std::move(current());
  lines_.Erase(line_);
  --line_;
  std::string& prev = current().text;
  if (!prev.empty() && prev.back() == ' ') prev.pop_back();
  // The cursor is set to the join point before the moved text is appended, so it lands on its
  // first character.
  column_ = prev.size();
  prev += line.text;
  current().soft = line.soft;
  Edited();
}

void MemoEditor::Tab() {
  const size_t tab = static_cast<size_t>(std::max(options_.tab_width, 0));
  // With wrap 160 and tab 4 the limit is 152, so Tab does nothing from column 151 on.
  const int limit = options_.wrap_column - 2 * options_.tab_width;
  if (static_cast<int>(column_) + 1 >= limit) return;
  if (InsertMode() || column_ >= length()) {
    PadToCursor();
    current().text.insert(column_, tab, ' ');
    column_ += tab;
    Edited();
    return;
  }
  column_ += tab;
}

void MemoEditor::DeleteLine() {
  if (lines_.size() == 1 || line_ + 1 == lines_.size()) {
    current().text.clear();
    changed_ = true;
    return;
  }
  const bool soft = current().soft;
  lines_.Erase(line_);
  // A deleted hard line leaves a line end on the line before it, so that line does not run into
  // the next.
  if (line_ > 0 && !soft) lines_[line_ - 1].soft = false;
  changed_ = true;
}

void MemoEditor::Type(char c) {
  if (InsertMode() || column_ >= length()) {
    PadToCursor();
    current().text.insert(column_, 1, c);
  } else {
    current().text[column_] = c;
  }
  ++column_;
  Edited();
}

bool MemoEditor::HandleKey(int code) {
  const bool edit = options_.editable;
  // Vertical moves keep column_ even past a shorter line's end.
  switch (code) {
    case key::kUp:
      if (line_ > 0) --line_;
      break;
    case key::kDown:
      if (line_ + 1 < lines_.size()) ++line_;
      break;
    case key::kLeft:
      if (column_ > 0) {
        --column_;
      } else if (line_ > 0) {
        --line_;
        column_ = length();
      }
      break;
    case key::kRight:
      if (column_ < length()) {
        ++column_;
      } else if (line_ + 1 < lines_.size()) {
        ++line_;
        column_ = 0;
      }
      break;
    case key::kCtrlLeft:
      WordLeft();
      break;
    case key::kCtrlRight:
      WordRight();
      break;
    case key::kHome:
      column_ = 0;
      break;
    case key::kEnd:
      column_ = length();
      break;
    case key::kCtrlHome:
      line_ = top_;
      column_ = 0;
      break;
    case key::kPgUp: {
      const size_t r = static_cast<size_t>(std::max(rows(), 1));
      // PgUp and PgDn move the window by the same rows as the cursor, keeping its row in the
      // window.
      if (line_ >= r) {
        line_ -= r;
        top_ = top_ >= r ? top_ - r : 0;
      } else {
        line_ = 0;
      }
      break;
    }
    case key::kPgDn: {
      const size_t r = static_cast<size_t>(std::max(rows(), 1));
      if (line_ + r < lines_.size()) {
        line_ += r;
        top_ += r;
      } else {
        line_ = lines_.size() - 1;
      }
      break;
    }
    case key::kCtrlPgUp:
      line_ = 0;
      column_ = 0;
      break;
    case key::kCtrlPgDn:
      line_ = lines_.size() - 1;
      column_ = length();
      break;
    case key::kEnter:
      Enter();
      break;
    case key::kIns: {
      bool insert = !InsertMode();
      Entry().insert = insert;
      SetCursorShape(insert ? kCursorInsert : kCursorOverwrite);
      break;
    }
    case key::kDel:
      if (edit) Delete();
      break;
    case key::kBackspace:
      if (edit)
        Backspace();
      else if (column_ > 0)
        --column_;
      break;
    case key::kTab:
      if (edit) Tab();
      break;
    case 25:  // Ctrl-Y
      if (edit) DeleteLine();
      break;
    case key::kCtrlEnd:
    case kAltW:
      return false;
    default:
      // Codes above 255 reach here but change nothing.
      if (edit && code >= 32 && code <= 255 && code != key::kCtrlBackspace)
        Type(static_cast<char>(code));
      break;
  }
  // Runs after every key that does not end the editing, so the window follows each move or edit.
  FollowCursor();
  return true;
}

void MemoEditor::Draw() const {
  const int r = rows(), c = cols();
  if (r <= 0 || c <= 0) return;
  // The screen position is saved and restored so drawing leaves the screen cursor where it was.
  const int save_row = Row(), save_col = Col();
  std::string row_text;
  for (int k = 0; k < r; ++k) {
    // Each row starts as spaces so short or absent lines blank out what the row showed before.
    row_text.assign(static_cast<size_t>(c), ' ');
    const size_t index = top_ + static_cast<size_t>(k);
    if (index < lines_.size()) {
      const std::string& t = lines_[index].text;
      if (left_ < t.size()) {
        const size_t n = std::min(t.size() - left_, static_cast<size_t>(c));
        row_text.replace(0, n, t, left_, n);
      }
    }
    WriteAt(options_.top + k, options_.left, row_text);
  }
  SetPos(save_row, save_col);
}

void MemoEditor::PlaceCursor() const {
  // Relies on FollowCursor having kept line_ >= top_ and column_ >= left_.
  SetPos(options_.top + static_cast<int>(line_ - top_),
         options_.left + static_cast<int>(column_ - left_));
}

std::string MemoEdit(std::string_view text, const MemoOptions& options) {
  MemoEditor editor(text, options);
  SetCursorShape(InsertMode() ? kCursorInsert : kCursorOverwrite);
  auto call = [&](int mode) {
    int result =
        options.hook(mode, static_cast<int>(editor.line() + 1), static_cast<int>(editor.column()));
    // Each hook call is followed by putting the screen cursor back on the editor's cursor.
    editor.PlaceCursor();
    return result;
  };
  editor.Draw();
  editor.PlaceCursor();
  if (options.hook)
    while (call(memo_mode::kInit) != kMemoDefault) {
    }
  for (;;) {
    editor.Draw();
    editor.PlaceCursor();
    if (options.hook && NextKey() == 0) call(memo_mode::kIdle);
    const int key = ReadKey(0);
    if (key == 0) {
      if (!Backend()) return editor.Text();  // no keyboard: nothing will ever arrive
      continue;
    }
    int action = key;
    if (options.hook) {
      // Result 23 becomes action 23; result 40 becomes action 0, which Handled rejects, so the key
      // is dropped.
      const int result = call(editor.changed() ? memo_mode::kChanged : memo_mode::kUnchanged);
      if (result == kMemoDefault)
        action = key;
      else if ((result >= 1 && result <= 31) || result == kAltW)
        action = result;
      else
        action = 0;
    }
    if (!Handled(action)) continue;
    // Hot keys see only codes up to 256, so Alt-W always goes to HandleKey.
    if (action <= 256) {
      if (HotKeyAction hot = HotKey(action)) {
        hot();
        continue;
      }
    }
    if (!editor.HandleKey(action)) return editor.Text();
  }
}

}  // namespace skelbo2::console
