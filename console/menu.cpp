/*
 * Collects menu prompts in state held by the runtime as AddPrompt draws them, then lets MenuTo
 * take the whole list and run a light-bar loop over it. Each pass redraws the current prompt
 * highlighted and reads a key. The key then runs a hot-key action, moves the bar, or sets the
 * choice. The choice is written back to the variable, and the cursor shape is put back even when
 * an exception passes through.
 */
#include "console/menu.h"

#include <algorithm>

#include "console/console.h"
#include "core/runtime.h"
#include "platform/cp852.h"

namespace skelbo2::console {
namespace {

struct MenuState {
  std::vector<MenuPrompt> prompts;
};

// The pending prompts are shared by AddPrompt, PendingPrompts and MenuTo through the runtime's
// state.
MenuState& Menus() { return core::rt().Get<MenuState>(); }

// The prompt the variable names, kept within 1..count.
int ChoiceFrom(const VarHandle& choice, int count) {
  // With 2 prompts, 9 gives 2, and -3 or a text gives 1. A fraction such as 1.7 is truncated to 1.
  core::Value v = choice.Get();
  if (!v.is_number() || v.number() < 1) return 1;
  double n = v.number();
  return n > count ? count : static_cast<int>(n);
}

void Draw(const MenuPrompt& p, uint8_t attr) { WriteInColour(p.row, p.col, p.text, attr); }

// The first prompt whose text, without leading blanks, begins with c; 0 if none.
int PromptByLetter(const std::vector<MenuPrompt>& prompts, unsigned char c) {
  for (size_t i = 0; i < prompts.size(); ++i) {
    const std::string& t = prompts[i].text;
    size_t first = t.find_first_not_of(' ');
    if (first != std::string::npos && platform::AsciiUpper(t[first]) == platform::AsciiUpper(static_cast<char>(c)))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

void AddPrompt(int row, int col, std::string_view text) {
  WriteAt(row, col, text);
  Menus().prompts.push_back(MenuPrompt{row, col, std::string(text)});
}

const std::vector<MenuPrompt>& PendingPrompts() { return Menus().prompts; }

int MenuTo(const VarHandle& choice) {
  // The menu owns its prompts from here on; a hot-key action may build another.
  std::vector<MenuPrompt> prompts = std::move(Menus().prompts);
  Menus().prompts.clear();
  int count = static_cast<int>(prompts.size());
  if (count == 0) return 0;

  const bool wrap = Entry().wrap;
  int shape = SetCursorShape(0);
  int current = ChoiceFrom(choice, count);
  int chosen = -1;

  auto move_to = [&](int next) {
    // Only the prompt being left is redrawn here, in the standard colour; the top of the loop
    // highlights the new one.
    if (next == current) return;
    Draw(prompts[current - 1], StandardColour());
    current = next;
  };

  try {
    while (chosen < 0) {
      Draw(prompts[current - 1], ColourSlot(2));
      int code = ReadKey(0);
      if (code == 0) code = key::kEsc;  // no keyboard at all: give up as after Esc
      if (HotKeyAction action = HotKey(code)) {
        // The action sees the current prompt in the variable, and whatever it leaves there is
        // clamped back into range.
        choice.Set(core::Value::Num(current));
        action();
        move_to(ChoiceFrom(choice, count));
        continue;
      }
      switch (code) {
        case key::kDown: case key::kRight:
          move_to(current < count ? current + 1 : (wrap ? 1 : current));
          break;
        case key::kUp: case key::kLeft:
          move_to(current > 1 ? current - 1 : (wrap ? count : current));
          break;
        case key::kHome: move_to(1); break;
        case key::kEnd: move_to(count); break;
        case key::kEnter: case key::kPgUp: case key::kPgDn: chosen = current; break;
        case key::kEsc: chosen = 0; break;
        default:
          if (code >= 32 && code <= 255) {
            if (int hit = PromptByLetter(prompts, static_cast<unsigned char>(code))) {
              move_to(hit);
              // The loop ends before its next redraw, so a prompt chosen by letter is highlighted
              // here.
              Draw(prompts[current - 1], ColourSlot(2));
              chosen = hit;
            }
          }
          break;
      }
    }
  } catch (...) {
    SetCursorShape(shape);
    throw;
  }
  choice.Set(core::Value::Num(chosen));
  SetCursorShape(shape);
  SetPos(23, 0);
  return chosen;
}

}  // namespace skelbo2::console
