// Field entry: single-line input fields edited together in one modal read.
//
// A prompt is built by writing its text and creating fields right after it:
//
//   core::Value name = std::string(30, ' ');
//   console::ClearGets();
//   console::WriteAt(10, 10, "nazwa pliku PDF:");
//   console::Get(10, 27, console::VarHandle::Of(name), std::string(30, 'X'), "m_nazwa");
//   bool changed = console::Read();   // Esc leaves name as it was
//
// A field is bound to its variable through a VarHandle (read and write a
// core::Value), so it can edit a local, a struct member, a program-wide value
// or a table field. A variable holding a number makes a numeric field, one
// holding text a text field (dates and logicals are edited as their text).
//
// Pictures are described in console/picture.h. A field is as long as its
// formatted value: the mask length for text with a mask, the picture's
// layout for numbers ("99" gives " 0" for 0). "@S<n>" shows only n
// characters at a time and scrolls (nothing is drawn beyond column 79).
//
// Colours: a field takes the unselected colour (slot 5) and the enhanced
// colour (slot 2) when it is created; it shows its value in the first while
// it has no focus and its buffer in the second while it is edited.
//
// Keys while a field has the focus:
//   Up, Shift-Tab        leave upwards (staying on the first field)
//   Down, Tab            leave downwards (staying on the last field)
//   Enter                leave; after the last field the read ends
//   Esc                  put the starting value back and end the read
//   PgUp, PgDn, Ctrl-W   store and end the read
//   Ctrl-Home            go to the first field
//   Ins                  switch insert mode (global: later reads keep it)
//   Ctrl-U               put the starting value back, keep editing
//   Home, End            first position; after the last non-blank (then the
//                        last position when already there)
//   Left, Right          one position;  Ctrl-Left, Ctrl-Right: one word
//   Backspace, Del       delete left of / at the cursor (the rest moves left)
//   Ctrl-T, Ctrl-Y       delete the word right / to the end of the field
//   Ctrl-Backspace       delete the word left of the cursor
//   bytes 32..255        typed (insert or overwrite), filtered by the mask
// A numeric field empties itself when the first key typed at its first
// position is accepted, so "5" Enter in a "99" field holding 0 gives 5.
// A key bound as a hot key (console::SetHotKey) runs its action instead: a
// changed buffer is stored into the variable first, and the buffer is
// reloaded from the variable afterwards (so the calculator can fill it).
//
// After a read the cursor stands at row 23, column 0 with the shape it had
// before; the last key (console::LastKey) is the key that ended it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/picture.h"
#include "core/value.h"

namespace skelbo2::console {

// The field-entry settings of the whole program. The defaults are the ones
// the program runs with; the entry function may set them again at start.
struct EntrySettings {
  bool confirm = true;      // typing past the end does not leave the field
  bool insert = true;       // typing inserts (Ins switches it)
  bool wrap = true;         // menus wrap from the last prompt to the first and back
  bool scoreboard = false;  // "Ins" shown on row 0 while a field is edited
};
EntrySettings& Entry();  // the current runtime's settings

// Reads and writes one variable.
class VarHandle {
 public:
  using Getter = std::function<core::Value()>;
  using Setter = std::function<void(const core::Value&)>;

  VarHandle() = default;
  VarHandle(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}
  // A variable the caller keeps alive for as long as the handle is used.
  static VarHandle Of(core::Value& variable);

  core::Value Get() const { return get_ ? get_() : core::Value(); }
  void Set(const core::Value& value) const {
    if (set_) set_(value);
  }
  bool valid() const { return static_cast<bool>(get_); }

 private:
  Getter get_;
  Setter set_;
};

// Adds a field at (row, col) to the pending field list and shows it at once
// in the unselected colour. name is the variable's name (upper-cased here);
// the cursor is left after the field.
void Get(int row, int col, VarHandle variable, std::string_view picture = {},
         std::string_view name = {});
// The same at the cursor position.
void Get(VarHandle variable, std::string_view picture = {}, std::string_view name = {});

// Edits the pending fields until the read ends and empties the list.
// Returns whether any variable was stored. An empty list returns false at once.
bool Read();

// Empties the pending field list and ends the read in progress (it stops
// before its next key).
void ClearGets();

// The number of pending fields (not yet read).
int PendingGets();

// Writes text at (row, col) in one attribute byte, leaving the colour list
// as it was (fields and menu prompts are drawn this way).
void WriteInColour(int row, int col, std::string_view text, uint8_t attr);

// The field being edited, for code that runs inside a read (a hot-key
// action such as the calculator): its upper-cased name and its variable.
struct ActiveField {
  std::string name;
  VarHandle variable;
};
// nullptr outside a read.
const ActiveField* CurrentRead();
// The current field's name, upper-cased; "" outside a read.
std::string CurrentFieldName();

}  // namespace skelbo2::console
