// Decoding what a terminal sends into the system's key codes.
//
// A terminal sends plain bytes for characters (UTF-8), control bytes for
// Ctrl-letters, and escape sequences for special keys. Which sequence a key
// sends depends on the terminal, so the decoder understands the families that
// xterm, tmux, screen, GNOME Terminal, rxvt and the Linux console use, whatever
// TERM says, and takes the terminal's own terminfo strings in addition:
//
//   ESC [ n ~  and  ESC [ n ; m ~        Home/Ins/Del/End/PgUp/PgDn, F1..F12
//   ESC [ X  and  ESC [ 1 ; m X          arrows, Home (H), End (F), F1..F4 (P..S), Shift-Tab (Z)
//   ESC O X  and  ESC O m X              the same in application mode, keypad keys
//   ESC [ [ A..E                         F1..F5 on the Linux console
//   ESC [ n ^ / $ / @                    rxvt: Ctrl, Shift, Ctrl-Shift
//   ESC [ 27 ; m ; c ~  and  ESC [ c ; m u    keys with modifiers (modifyOtherKeys, CSI u)
//   ESC [ < b ; x ; y M                  mouse button (SGR); ESC [ M b x y (X10)
//   ESC + key                            Alt + key (Alt-letter, Alt-F5 as ESC ESC [ 1 5 ~, ...)
//
// The modifier parameter m is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
// Key and modifiers stay apart until the whole press is read; platform/key_codes.h
// then gives its code. Characters 128..255 of code page 852 arrive as
// UTF-8 and become their CP852 byte (a typed ż is 0xBE), whatever the modifiers.
//
// A lone ESC cannot be told from the start of a sequence until a short delay
// has passed without more bytes (kEscapeDelaySeconds); Decode() says
// kNeedMore until the caller says that no more bytes came.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console_backend.h"
#include "platform/key_codes.h"

namespace skelbo2::platform {

inline constexpr double kEscapeDelaySeconds = 0.05;

// A key press as the decoder sees it while a sequence is being read: the key
// and the modifiers held with it, kept apart until the whole press is known
// (ESC before a whole sequence adds Alt to whatever the sequence turns out to
// be), and only then turned into a key code.
struct KeyPress {
  enum class Kind {
    kSpecial,  // `special` with `mods`
    kChar,     // the ASCII character `value` with `mods`
    kCode,     // a finished code `value` that modifiers do not change (Ctrl-letter bytes, CP852 letters)
    kClick,    // a mouse click at `row`, `col`
  };
  Kind kind = Kind::kCode;
  SpecialKey special = SpecialKey::kEsc;
  int value = 0;
  int mods = 0;
  int row = 0, col = 0;

  InputEvent Event() const;
};

class KeyDecoder {
 public:
  enum class Status {
    kEvent,     // `event` decoded from the first `consumed` bytes
    kSkip,      // the first `consumed` bytes mean nothing (a modifier, a release, garbage)
    kNeedMore,  // the bytes are the beginning of a sequence: wait for more
  };
  // A step before the press became a key code.
  struct PressStep {
    Status status = Status::kSkip;
    size_t consumed = 0;
    KeyPress press;
  };
  struct Step {
    Status status = Status::kSkip;
    size_t consumed = 0;
    InputEvent event;
  };

  // Adds a sequence the terminal's description names for a key (plain column).
  void AddSequence(std::string sequence, SpecialKey key);

  // Decodes the front of bytes (not empty). no_more: no further bytes are
  // coming now (the escape delay passed), so an incomplete sequence is taken as
  // what it is (ESC alone is Esc).
  Step Decode(std::string_view bytes, bool no_more) const;

  // Every event of a complete byte string (tests, tools).
  std::vector<InputEvent> DecodeAll(std::string_view bytes) const;

 private:
  PressStep DecodePress(std::string_view bytes, bool no_more) const;
  PressStep DecodeEscape(std::string_view bytes, bool no_more) const;
  PressStep DecodeChar(std::string_view bytes, bool no_more, int mods) const;

  std::vector<std::pair<std::string, SpecialKey>> sequences_;
};

}  // namespace skelbo2::platform
