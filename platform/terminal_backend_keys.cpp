#include "platform/terminal_backend_keys.h"

#include "platform/cp852.h"

namespace skelbo2::platform {
namespace {

constexpr char kEscByte = '\x1b';

using PressStep = KeyDecoder::PressStep;
using Status = KeyDecoder::Status;

PressStep Press(size_t consumed, KeyPress press) { return {Status::kEvent, consumed, press}; }
PressStep Code(size_t consumed, int code) {
  return Press(consumed, {.kind = KeyPress::Kind::kCode, .value = code});
}
PressStep Special(size_t consumed, SpecialKey key, int mods) {
  return Press(consumed, {.kind = KeyPress::Kind::kSpecial, .special = key, .mods = mods});
}
PressStep Char(size_t consumed, int c, int mods) {
  return Press(consumed, {.kind = KeyPress::Kind::kChar, .value = c, .mods = mods});
}
PressStep Click(size_t consumed, int row, int col) {
  return Press(consumed, {.kind = KeyPress::Kind::kClick, .row = row, .col = col});
}
PressStep Skip(size_t consumed) { return {Status::kSkip, consumed, {}}; }
PressStep NeedMore() { return {Status::kNeedMore, 0, {}}; }

// Modifier bits from an xterm modifier parameter (1 + bits; Meta counts as Alt).
int ModsFromParam(int param) {
  if (param < 2) return 0;
  int bits = param - 1;
  int mods = bits & (kModShift | kModAlt | kModCtrl);
  if (bits & 8) mods |= kModAlt;
  return mods;
}

bool FunctionKeyFromNumber(int n, SpecialKey* key) {
  static constexpr struct {
    int n;
    SpecialKey key;
  } kTilde[] = {
      {1, SpecialKey::kHome}, {2, SpecialKey::kIns},  {3, SpecialKey::kDel},  {4, SpecialKey::kEnd},
      {5, SpecialKey::kPgUp}, {6, SpecialKey::kPgDn}, {7, SpecialKey::kHome}, {8, SpecialKey::kEnd},
      {11, SpecialKey::kF1},  {12, SpecialKey::kF2},  {13, SpecialKey::kF3},  {14, SpecialKey::kF4},
      {15, SpecialKey::kF5},  {17, SpecialKey::kF6},  {18, SpecialKey::kF7},  {19, SpecialKey::kF8},
      {20, SpecialKey::kF9},  {21, SpecialKey::kF10}, {23, SpecialKey::kF11}, {24, SpecialKey::kF12},
  };
  for (const auto& t : kTilde)
    if (t.n == n) {
      *key = t.key;
      return true;
    }
  return false;
}

// The key named by a final letter of a CSI or SS3 sequence.
bool KeyFromFinal(char final, bool ss3, SpecialKey* key, int* extra_mods, int* chr) {
  *extra_mods = 0;
  *chr = 0;
  switch (final) {
    case 'A': *key = SpecialKey::kUp; return true;
    case 'B': *key = SpecialKey::kDown; return true;
    case 'C': *key = SpecialKey::kRight; return true;
    case 'D': *key = SpecialKey::kLeft; return true;
    case 'H': *key = SpecialKey::kHome; return true;
    case 'F': *key = SpecialKey::kEnd; return true;
    case 'P': *key = SpecialKey::kF1; return true;
    case 'Q': *key = SpecialKey::kF2; return true;
    case 'R': *key = SpecialKey::kF3; return true;
    case 'S': *key = SpecialKey::kF4; return true;
    case 'Z': *key = SpecialKey::kTab; *extra_mods = kModShift; return true;
    default: break;
  }
  if (ss3) {
    switch (final) {
      case 'M': *key = SpecialKey::kEnter; return true;
      case 'j': *key = SpecialKey::kPadStar; return true;
      case 'k': *key = SpecialKey::kPadPlus; return true;
      case 'm': *key = SpecialKey::kPadMinus; return true;
      case 'o': *key = SpecialKey::kPadSlash; return true;
      // rxvt: Ctrl with the arrows
      case 'a': *key = SpecialKey::kUp; *extra_mods = kModCtrl; return true;
      case 'b': *key = SpecialKey::kDown; *extra_mods = kModCtrl; return true;
      case 'c': *key = SpecialKey::kRight; *extra_mods = kModCtrl; return true;
      case 'd': *key = SpecialKey::kLeft; *extra_mods = kModCtrl; return true;
      default: break;
    }
    // The keypad's digits, point, comma and '=' in application mode.
    if (final >= 'p' && final <= 'y') { *chr = '0' + (final - 'p'); return false; }
    if (final == 'n') { *chr = '.'; return false; }
    if (final == 'l') { *chr = ','; return false; }
    if (final == 'X') { *chr = '='; return false; }
  } else {
    switch (final) {  // rxvt: Shift with the arrows
      case 'a': *key = SpecialKey::kUp; *extra_mods = kModShift; return true;
      case 'b': *key = SpecialKey::kDown; *extra_mods = kModShift; return true;
      case 'c': *key = SpecialKey::kRight; *extra_mods = kModShift; return true;
      case 'd': *key = SpecialKey::kLeft; *extra_mods = kModShift; return true;
      default: break;
    }
  }
  return false;
}

// A character key (Unicode code point) held with modifiers, as sent by the
// CSI u and modifyOtherKeys encodings.
// A click names a cell from (0, 0) on. Coordinates left of or above the
// origin (a byte below 33 in the X10 form, a 0 in the SGR form) come from
// broken or hostile input, not from a click: they are dropped, since the
// cell is looked up on the screen.
bool OnScreenSide(int row, int col) { return row >= 0 && col >= 0; }

PressStep CharWithMods(size_t consumed, int cp, int mods) {
  switch (cp) {
    case 9: return Special(consumed, SpecialKey::kTab, mods);
    case 13: return Special(consumed, SpecialKey::kEnter, mods);
    case 27: return Special(consumed, SpecialKey::kEsc, mods);
    case 8:
    case 127: return Special(consumed, SpecialKey::kBackspace, mods);
    default: break;
  }
  if (cp >= 0x80) {
    auto byte = UnicodeToCp852(static_cast<char32_t>(cp));
    if (byte && *byte >= 0x80) return Code(consumed, *byte);
    return Skip(consumed);
  }
  if (cp < 32 || cp > 126) return Skip(consumed);
  return Char(consumed, cp, mods);
}

// Parameters of a CSI sequence: numbers separated by ';' (empty is 0).
std::vector<int> Params(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      out.push_back(value);
      value = 0;
      any = true;
    }
  }
  if (any) out.push_back(value);
  return out;
}

// A control sequence still without its final byte at this length is garbage.
// Complete ones are taken whole whatever their length, so that no part of a
// long one is read as typed text.
constexpr size_t kMaxSequence = 256;

}  // namespace

void KeyDecoder::AddSequence(std::string sequence, SpecialKey key) {
  if (sequence.size() < 2 || sequence[0] != kEscByte) return;  // single bytes are decoded as such
  sequences_.emplace_back(std::move(sequence), key);
}

InputEvent KeyPress::Event() const {
  switch (kind) {
    case Kind::kSpecial: return InputEvent::Key(SpecialKeyCode(special, mods));
    case Kind::kChar: return InputEvent::Key(CharKeyCode(value, mods));
    case Kind::kCode: return InputEvent::Key(value);
    case Kind::kClick: return InputEvent::Click(row, col);
  }
  return InputEvent::Key(value);
}

KeyDecoder::Step KeyDecoder::Decode(std::string_view bytes, bool no_more) const {
  PressStep step = DecodePress(bytes, no_more);
  Step out{step.status, step.consumed, {}};
  if (step.status == Status::kEvent) out.event = step.press.Event();
  return out;
}

KeyDecoder::PressStep KeyDecoder::DecodePress(std::string_view bytes, bool no_more) const {
  if (bytes.empty()) return NeedMore();
  if (bytes[0] == kEscByte) return DecodeEscape(bytes, no_more);
  return DecodeChar(bytes, no_more, 0);
}

// One character (not ESC) at the front of bytes, held with mods (Alt when it
// followed an ESC).
KeyDecoder::PressStep KeyDecoder::DecodeChar(std::string_view bytes, bool no_more, int mods) const {
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b == 0x7F || b == 0x08) return Special(1, SpecialKey::kBackspace, mods);
  if (b == '\r') return Special(1, SpecialKey::kEnter, mods);
  if (b == '\t') return Special(1, SpecialKey::kTab, mods);
  if (b == '\n') return Code(1, key::kCtrlEnter);
  if (b >= 1 && b <= 26) return Code(1, b);  // Ctrl-letters, Alt or not
  if (b < 32) return Skip(1);                // Ctrl-@, Ctrl-\ ... have no code
  if (b < 0x80) return Char(1, b, mods & kModAlt);
  Utf8Step step = DecodeUtf8(bytes);
  if (step.length == 0) return no_more ? Skip(bytes.size()) : NeedMore();
  if (!step.cp) return Skip(step.length);
  auto byte = UnicodeToCp852(*step.cp);
  if (!byte || *byte < 0x80) return Skip(step.length);  // a glyph of a control byte is not typed text
  return Code(step.length, *byte);
}

KeyDecoder::PressStep KeyDecoder::DecodeEscape(std::string_view bytes, bool no_more) const {
  // Sequences from the terminal's description first.
  bool prefix_of_known = false;
  for (const auto& [seq, special] : sequences_) {
    if (bytes.substr(0, seq.size()) == seq) return Special(seq.size(), special, 0);
    if (seq.substr(0, bytes.size()) == bytes) prefix_of_known = true;
  }
  if (bytes.size() == 1) return no_more ? Special(1, SpecialKey::kEsc, 0) : NeedMore();

  char second = bytes[1];
  if (second == '[' || second == 'O') {
    bool ss3 = second == 'O';
    // ESC [ [ A..E: the Linux console's F1..F5.
    if (!ss3 && bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() == 3) return no_more ? Skip(3) : NeedMore();
      char c = bytes[3];
      if (c >= 'A' && c <= 'E') return Special(4, static_cast<SpecialKey>(c - 'A'), 0);
      return Skip(4);
    }
    // X10 mouse: ESC [ M b x y.
    if (!ss3 && bytes.size() >= 3 && bytes[2] == 'M') {
      if (bytes.size() < 6) return no_more ? Skip(bytes.size()) : NeedMore();
      int b = static_cast<unsigned char>(bytes[3]) - 32;
      int col = static_cast<unsigned char>(bytes[4]) - 33;
      int row = static_cast<unsigned char>(bytes[5]) - 33;
      if ((b & 3) == 0 && (b & (32 | 64)) == 0 && OnScreenSide(row, col)) return Click(6, row, col);
      return Skip(6);
    }
    // Parameters and intermediates, then the final byte.
    size_t i = 2;
    while (i < bytes.size() && i < kMaxSequence) {
      auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '$' && !ss3 && i > 2) break;  // rxvt's Shift final, though it looks like an intermediate
      if (c >= 0x20 && c <= 0x3F) {
        ++i;
        continue;
      }
      break;
    }
    // A sequence without its final byte within kMaxSequence bytes is
    // garbage: its first kMaxSequence bytes are dropped, however the bytes
    // were split into reads, and what follows is read afresh.
    if (i >= kMaxSequence) return Skip(kMaxSequence);
    if (i >= bytes.size()) {
      if (!no_more) return NeedMore();
      // Nothing more came: ESC and a character typed with Alt (Alt-[ or Alt-O).
      if (bytes.size() == 2) return DecodeChar(bytes.substr(1), true, kModAlt);
      return Skip(bytes.size());
    }
    auto final_byte = static_cast<unsigned char>(bytes[i]);
    size_t consumed = i + 1;
    if ((final_byte < 0x40 && final_byte != '$') || final_byte > 0x7E) return Skip(i);  // broken: drop what came
    std::string_view param_text = bytes.substr(2, i - 2);
    char final = static_cast<char>(final_byte);

    // SGR mouse: ESC [ < b ; x ; y M (press) or m (release).
    if (!ss3 && !param_text.empty() && param_text[0] == '<') {
      std::vector<int> p = Params(param_text.substr(1));
      if (final == 'M' && p.size() >= 3 && (p[0] & 3) == 0 && (p[0] & (32 | 64)) == 0 &&
          OnScreenSide(p[2] - 1, p[1] - 1))
        return Click(consumed, p[2] - 1, p[1] - 1);
      return Skip(consumed);
    }
    if (!param_text.empty() && (param_text[0] == '?' || param_text[0] == '>' || param_text[0] == '='))
      return Skip(consumed);  // replies to queries, not keys

    std::vector<int> p = Params(param_text);
    SpecialKey special;
    if (!ss3 && (final == '~' || final == '^' || final == '$' || final == '@')) {
      int mods = p.size() >= 2 ? ModsFromParam(p[1]) : 0;
      if (final == '^') mods |= kModCtrl;
      if (final == '$') mods |= kModShift;
      if (final == '@') mods |= kModCtrl | kModShift;
      if (p.size() >= 3 && p[0] == 27) return CharWithMods(consumed, p[2], ModsFromParam(p[1]));
      if (!p.empty() && FunctionKeyFromNumber(p[0], &special)) return Special(consumed, special, mods);
      return Skip(consumed);
    }
    if (!ss3 && final == 'u' && !p.empty())
      return CharWithMods(consumed, p[0], p.size() >= 2 ? ModsFromParam(p[1]) : 0);

    // Letter finals: ESC [ 1 ; m X, ESC O m X, or no parameter at all.
    int mods = p.empty() ? 0 : ModsFromParam(p.back());
    int extra = 0, chr = 0;
    if (KeyFromFinal(final, ss3, &special, &extra, &chr)) return Special(consumed, special, mods | extra);
    if (chr) return Code(consumed, chr);  // the keypad's characters take no modifiers
    return Skip(consumed);
  }

  if (second == kEscByte) {
    // ESC ESC: Alt with an escape sequence (ESC ESC [ 1 5 ~ is Alt-F5), or Alt-Esc.
    if (bytes.size() == 2) return no_more ? Special(2, SpecialKey::kEsc, kModAlt) : NeedMore();
    if (bytes[2] == '[' || bytes[2] == 'O') {
      PressStep inner = DecodeEscape(bytes.substr(1), no_more);
      if (inner.status == Status::kNeedMore) return inner;
      inner.consumed += 1;
      inner.press.mods |= kModAlt;
      return inner;
    }
    return Special(2, SpecialKey::kEsc, kModAlt);
  }
  if (prefix_of_known && !no_more) return NeedMore();
  // ESC and a character: the character typed with Alt.
  PressStep step = DecodeChar(bytes.substr(1), no_more, kModAlt);
  if (step.status == Status::kNeedMore) return step;
  step.consumed += 1;
  return step;
}

std::vector<InputEvent> KeyDecoder::DecodeAll(std::string_view bytes) const {
  std::vector<InputEvent> out;
  while (!bytes.empty()) {
    Step step = Decode(bytes, true);
    if (step.consumed == 0) break;
    if (step.status == Status::kEvent) out.push_back(step.event);
    bytes.remove_prefix(step.consumed);
  }
  return out;
}

}  // namespace skelbo2::platform
