// Field entry: the pending field list, the read loop and the editing of one field.
#include "console/field_entry.h"

#include <algorithm>
#include <cctype>

#include "console/colour.h"
#include "console/console.h"
#include "core/date_format.h"
#include "core/number_format.h"
#include "core/runtime.h"
#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

// A field as created: where it stands, what it edits and how it looks.
struct Field {
  int row = 0;
  int col = 0;
  VarHandle variable;
  std::string name;  // upper-cased
  Picture picture;
  uint8_t unselected = 0x70;
  uint8_t enhanced = 0x70;
};

struct ReadRun;

// Process-wide field-entry state: the pending list and the innermost read.
struct GetListState {
  std::vector<Field> pending;
  ReadRun* active = nullptr;
};

// One read in progress.
struct ReadRun {
  std::vector<Field> fields;
  ActiveField current;
  bool has_current = false;
  bool killed = false;  // ClearGets() was called while this read ran
  ReadRun* outer = nullptr;
};

GetListState& Gets() { return core::rt().Get<GetListState>(); }

// The mask a field edits with: the picture's mask, or one made from the value.
std::string EffectiveMask(const core::Value& value, const Picture& picture) {
  if (!picture.mask.empty()) return picture.mask;
  if (value.is_number()) {
    const core::Number& n = value.num();
    int width = std::max(1, n.width);
    if (n.decimals > 0 && width > n.decimals + 1)
      return std::string(width - n.decimals - 1, '9') + "." + std::string(n.decimals, '9');
    return std::string(width, '9');
  }
  if (value.is_date()) return "99.99.9999";
  if (value.is_logical()) return "X";
  return std::string(value.text().size(), 'X');
}

std::string ValueText(const core::Value& value) {
  if (value.is_date()) return core::FormatDate(value.date());
  if (value.is_logical()) return value.logical() ? "T" : "F";
  return value.text();
}

// The value as a field with this picture shows it.
std::string Formatted(const core::Value& value, const Picture& picture) {
  std::string mask = EffectiveMask(value, picture);
  if (value.is_number()) return FormatNumberPicture(value.number(), mask);
  Picture p = picture;
  p.mask = mask;
  return FormatTextPicture(ValueText(value), p);
}

// The displayed part of a buffer: all of it, or the scrolling window.
struct Window {
  int first = 0;  // 0-based index of the first shown character
  int width = 0;  // characters shown
};

// For a display width above 8 the cursor stays at least three characters
// from the right edge while more text follows; for narrower fields it is
// kept near the middle.
Window WindowOf(const Picture& picture, int length, int pos /* 0-based */) {
  int w = picture.scroll_width;
  if (w <= 0) return {0, length};
  int p = pos + 1;
  int first = w > 8 ? std::max(1, std::min(p - w + 4, length - w + 1))
                    : std::max(1, std::min(p - w / 2, length - w + 1));
  return {first - 1, std::min(w, length)};
}

void ShowUnfocused(const Field& f) {
  std::string text = Formatted(f.variable.Get(), f.picture);
  if (f.picture.scroll_width > 0 && static_cast<int>(text.size()) > f.picture.scroll_width)
    text.resize(f.picture.scroll_width);
  WriteInColour(f.row, f.col, text, f.unselected);  // cut at the right edge by WriteText
}

enum class Exit { kNone, kUp, kDown, kTop, kEnter, kWrite, kEscape };

// The editing of one field while it has the focus.
class FieldEditor {
 public:
  explicit FieldEditor(Field& field) : f_(field) {}

  void Focus() {
    start_ = f_.variable.Get();
    numeric_ = start_.is_number();
    Load(start_);
    pos_ = edit_.empty() ? 0 : edit_.front();
    changed_ = false;
    clear_first_ = numeric_;
  }

  // Puts the variable's value into the buffer again (after a hot key, undo).
  void Load(const core::Value& value) {
    mask_ = EffectiveMask(value, f_.picture);
    numeric_ = value.is_number();
    buffer_ = Formatted(value, f_.picture);
    // The mask may be shorter than the formatted text (a number without a
    // picture); positions beyond it are edited like "X" ones.
    if (mask_.size() < buffer_.size()) mask_.append(buffer_.size() - mask_.size(), numeric_ ? '9' : 'X');
    edit_.clear();
    for (int i = 0; i < static_cast<int>(buffer_.size()); ++i)
      if (IsEditPosition(mask_[i])) edit_.push_back(i);
    if (!edit_.empty() && std::find(edit_.begin(), edit_.end(), pos_) == edit_.end())
      pos_ = edit_.front();
  }

  void Show() const {
    Window w = WindowOf(f_.picture, static_cast<int>(buffer_.size()), pos_);
    WriteInColour(f_.row, f_.col, std::string_view(buffer_).substr(w.first, w.width), f_.enhanced);
    int col = f_.col + (pos_ - w.first);
    SetPos(f_.row, std::min(col, kLastCol));
  }

  // Stores a changed buffer into the variable; true when it stored.
  bool Store() {
    if (!changed_) return false;
    f_.variable.Set(BufferValue());
    changed_ = false;
    return true;
  }

  // Handles one key; sets exit when the field is to be left.
  Exit HandleKey(int code, bool* stored) {
    switch (code) {
      case key::kUp: case key::kShiftTab: return Exit::kUp;
      case key::kDown: case key::kTab: return Exit::kDown;
      case key::kEnter: return Exit::kEnter;
      case key::kEsc: {
        if (!(f_.variable.Get() == start_)) f_.variable.Set(start_);
        changed_ = false;
        return Exit::kEscape;
      }
      case key::kPgUp: case key::kPgDn: case key::kCtrlEnd: return Exit::kWrite;
      case key::kCtrlHome: return Exit::kTop;
      case key::kIns: Entry().insert = !Entry().insert; return Exit::kNone;
      case 21: {  // Ctrl-U: undo
        if (!(f_.variable.Get() == start_)) {
          f_.variable.Set(start_);
          *stored = true;
        }
        Load(start_);
        changed_ = false;
        return Exit::kNone;
      }
      case key::kHome: MoveTo(0); return Exit::kNone;
      case key::kEnd: End(); return Exit::kNone;
      case key::kLeft: MoveTo(Index() - 1); return Exit::kNone;
      case key::kRight: MoveTo(Index() + 1); return Exit::kNone;
      case key::kCtrlLeft: MoveTo(PrevWordStart(Index())); return Exit::kNone;
      case key::kCtrlRight: MoveTo(NextWordStart(Index())); return Exit::kNone;
      case key::kBackspace:
        if (Index() > 0) {
          int k = Index() - 1;
          DeleteAt(k, 1);
          MoveTo(k);
        }
        return Exit::kNone;
      case key::kDel: DeleteAt(Index(), 1); return Exit::kNone;
      case 20: DeleteAt(Index(), WordRightLength(Index())); return Exit::kNone;  // Ctrl-T
      case 25: DeleteAt(Index(), Count() - Index()); return Exit::kNone;         // Ctrl-Y
      case key::kCtrlBackspace: {
        int from = PrevWordStart(Index());
        int n = Index() - from;
        if (n > 0) {
          DeleteAt(from, n);
          MoveTo(from);
        }
        return Exit::kNone;
      }
      default:
        if (code >= 32 && code <= 255) return Type(static_cast<unsigned char>(code));
        return Exit::kNone;
    }
  }

 private:
  int Count() const { return static_cast<int>(edit_.size()); }
  // The cursor as an index into the edit positions.
  int Index() const {
    auto it = std::find(edit_.begin(), edit_.end(), pos_);
    return it == edit_.end() ? 0 : static_cast<int>(it - edit_.begin());
  }
  char At(int k) const { return buffer_[edit_[k]]; }
  void Put(int k, char c) {
    buffer_[edit_[k]] = c;
    changed_ = true;
  }

  // Any move of the cursor ends the clearing on the first key.
  void MoveTo(int k) {
    if (edit_.empty()) return;
    k = std::clamp(k, 0, Count() - 1);
    pos_ = edit_[k];
    clear_first_ = false;
  }

  void End() {
    int last = Count() - 1;
    if (last < 0) return;
    int k = last;
    while (k >= 0 && At(k) == ' ') --k;
    int target = std::min(k + 1, last);
    MoveTo(Index() == target ? last : target);
  }

  int PrevWordStart(int k) const {
    while (k > 0 && At(k - 1) == ' ') --k;
    while (k > 0 && At(k - 1) != ' ') --k;
    return k;
  }
  int NextWordStart(int k) const {
    int n = Count();
    int j = k;
    while (j < n && At(j) != ' ') ++j;
    while (j < n && At(j) == ' ') ++j;
    return j < n ? j : k;  // no word further right: stay
  }
  int WordRightLength(int k) const {
    int n = Count();
    int j = k;
    while (j < n && At(j) != ' ') ++j;
    while (j < n && At(j) == ' ') ++j;
    return j - k;
  }

  // Removes n characters at edit index k; blanks enter at the end.
  void DeleteAt(int k, int n) {
    int count = Count();
    if (k < 0 || k >= count || n <= 0) return;
    n = std::min(n, count - k);
    for (int i = k; i < count; ++i) Put(i, i + n < count ? At(i + n) : ' ');
    clear_first_ = false;
  }

  Exit Type(unsigned char c) {
    if (edit_.empty()) return Exit::kNone;
    if (numeric_ && (c == '.' || c == ',')) {
      MoveToDecimals();
      return Exit::kNone;
    }
    int k = Index();
    auto accepted = AcceptByMask(mask_[edit_[k]], c, f_.picture.upper_all);
    if (!accepted) return Exit::kNone;  // dropped without a sound
    if (clear_first_ && k == 0) {
      for (int i = 0; i < Count(); ++i) Put(i, ' ');
    }
    clear_first_ = false;
    if (Entry().insert) {
      for (int i = Count() - 1; i > k; --i) Put(i, At(i - 1));
    }
    Put(k, *accepted);
    if (k + 1 < Count()) {
      pos_ = edit_[k + 1];
    } else if (!Entry().confirm) {
      return Exit::kEnter;  // a full field is left without a confirming key
    }
    return Exit::kNone;
  }

  // "." or "," in a numeric field with decimals: the integer part is
  // right-aligned and the cursor goes to the first decimal.
  void MoveToDecimals() {
    size_t point = mask_.find('.');
    if (point == std::string::npos) return;
    std::vector<int> int_positions;
    for (int i = 0; i < Count(); ++i)
      if (edit_[i] < static_cast<int>(point)) int_positions.push_back(i);
    std::string digits;
    for (int i : int_positions)
      if (At(i) != ' ') digits.push_back(At(i));
    if (digits.size() > int_positions.size()) digits.resize(int_positions.size());
    std::string aligned = std::string(int_positions.size() - digits.size(), ' ') + digits;
    for (size_t j = 0; j < int_positions.size(); ++j)
      if (At(int_positions[j]) != aligned[j]) Put(int_positions[j], aligned[j]);
    for (int i = 0; i < Count(); ++i) {
      if (edit_[i] > static_cast<int>(point)) {
        pos_ = edit_[i];
        break;
      }
    }
    clear_first_ = false;
  }

  // The buffer as a value of the variable's kind.
  core::Value BufferValue() const {
    core::Value old = f_.variable.Get();
    if (numeric_) {
      // The digits with every blank removed; a "-" anywhere makes it negative.
      bool negative = false;
      std::string digits;
      for (char c : buffer_) {
        if (c == '-') negative = true;
        else if ((c >= '0' && c <= '9') || c == '.') digits.push_back(c);
      }
      double v = core::ParseNumber(digits);
      if (negative) v = -v;
      core::Number n = old.is_number() ? old.num() : start_.num();
      n.value = v;
      return n;
    }
    if (old.is_date() || (old.is_nil() && start_.is_date())) {
      auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len && i < buffer_.size(); ++i) {
          if (buffer_[i] < '0' || buffer_[i] > '9') return -1;
          v = v * 10 + (buffer_[i] - '0');
        }
        return v;
      };
      return core::Date::FromYmd(num(6, 4), num(3, 2), num(0, 2));
    }
    if (old.is_logical()) {
      char c = buffer_.empty() ? ' ' : buffer_[0];
      return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    std::string text = buffer_;
    const std::string& previous = old.text();
    if (previous.size() > text.size()) text += previous.substr(text.size());
    return text;
  }

  Field& f_;
  core::Value start_;
  bool numeric_ = false;
  std::string mask_;
  std::string buffer_;
  std::vector<int> edit_;  // buffer indices that can be edited, in order
  int pos_ = 0;            // buffer index of the cursor
  bool changed_ = false;
  bool clear_first_ = false;
};

void ShowScoreboard() {
  if (!Entry().scoreboard) return;
  int row = Row(), col = Col();
  WriteAt(0, 60, Entry().insert ? "Ins" : "   ");
  SetPos(row, col);
}

}  // namespace

EntrySettings& Entry() { return core::rt().Get<EntrySettings>(); }

void WriteInColour(int row, int col, std::string_view text, uint8_t attr) {
  std::string previous = SetColour(AttributeSpec(attr));
  WriteAt(row, col, text);
  SetColour(previous);
}

VarHandle VarHandle::Of(core::Value& variable) {
  core::Value* v = &variable;
  return VarHandle([v] { return *v; }, [v](const core::Value& value) { *v = value; });
}

void Get(int row, int col, VarHandle variable, std::string_view picture, std::string_view name) {
  Field f;
  f.row = row;
  f.col = col;
  f.variable = std::move(variable);
  f.name = platform::AsciiUpper(name);
  f.picture = Picture::Parse(picture);
  f.unselected = ColourSlot(5);
  f.enhanced = ColourSlot(2);
  ShowUnfocused(f);  // leaves the cursor after the field
  Gets().pending.push_back(std::move(f));
}

void Get(VarHandle variable, std::string_view picture, std::string_view name) {
  Get(Row(), Col(), std::move(variable), picture, name);
}

int PendingGets() { return static_cast<int>(Gets().pending.size()); }

void ClearGets() {
  GetListState& g = Gets();
  g.pending.clear();
  if (g.active) g.active->killed = true;
}

const ActiveField* CurrentRead() {
  ReadRun* run = Gets().active;
  return run && run->has_current ? &run->current : nullptr;
}

std::string CurrentFieldName() {
  const ActiveField* a = CurrentRead();
  return a ? a->name : std::string();
}

bool Read() {
  GetListState& g = Gets();
  ReadRun run;
  run.fields = std::move(g.pending);
  g.pending.clear();
  if (run.fields.empty()) return false;

  run.outer = g.active;
  g.active = &run;
  int shape = CursorShape();
  int shown_shape = shape == 0 ? 1 : shape;
  bool updated = false;

  auto finish = [&] {
    Gets().active = run.outer;
    SetCursorShape(shape);
    SetPos(23, 0);
  };

  try {
    int n = static_cast<int>(run.fields.size());
    int i = 0;
    while (i >= 0 && i < n && !run.killed) {
      Field& f = run.fields[i];
      FieldEditor ed(f);
      ed.Focus();
      run.current = ActiveField{f.name, f.variable};
      run.has_current = true;
      Exit exit = Exit::kNone;
      while (exit == Exit::kNone && !run.killed) {
        ed.Show();
        ShowScoreboard();
        SetCursorShape(shown_shape);
        int code = ReadKey(0);
        SetCursorShape(0);
        if (code == 0) code = key::kEsc;  // no keyboard at all: give up as after Esc
        if (HotKeyAction action = HotKey(code)) {
          updated |= ed.Store();
          action();
          if (run.killed) break;
          ed.Load(f.variable.Get());
          continue;
        }
        exit = ed.HandleKey(code, &updated);
      }
      if (exit != Exit::kEscape) updated |= ed.Store();
      run.has_current = false;
      ShowUnfocused(f);
      switch (exit) {
        case Exit::kUp: i = std::max(0, i - 1); break;
        case Exit::kDown: i = std::min(n - 1, i + 1); break;
        case Exit::kEnter: ++i; break;
        case Exit::kTop: i = 0; break;
        case Exit::kWrite: case Exit::kEscape: case Exit::kNone: i = n; break;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return updated;
}

}  // namespace skelbo2::console
