// keycodes: shows the key code of every key pressed, as the program receives
// it, so a shop can check that its terminal delivers F5, Alt-F5, Ctrl-PgDn,
// Polish letters and the rest. Mouse clicks show their cell. Esc twice in a
// row ends it.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "core/runtime.h"
#include "platform/env.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_backend_keys.h"

namespace console = skelbo2::console;
namespace platform = skelbo2::platform;

namespace {

constexpr int kFirstListRow = 2;

void Header() {
  console::SetColour("W+/B");
  console::ClearRect(0, 0, 0, 79);
  console::WriteAt(0, 1, "skelbo2 keycodes: nacisnij klawisz (Esc dwa razy konczy)");
  console::SetColour("GR+/N");
  console::WriteAt(1, 1, "kod    klawisz");
  console::SetColour("");
}

void Show(const std::string& line) {
  static int row = kFirstListRow;
  if (row > console::MaxRow()) {
    console::ScrollRect(kFirstListRow, 0, console::MaxRow(), console::MaxCol(), 1);
    row = console::MaxRow();
  }
  console::WriteAt(row++, 1, line);
}

}  // namespace

int main() {
  skelbo2::core::Runtime runtime(platform::Env::Default());
  skelbo2::core::RuntimeScope scope(runtime);
  std::string error;
  auto backend = platform::TerminalBackend::Open(&error);
  if (!backend) {
    std::fprintf(stderr, "keycodes: %s\n", error.c_str());
    return 2;
  }
  console::AttachBackend(std::move(backend));
  console::SetColour("");
  console::ClearScreen();
  Header();
  console::SetCursorShape(0);

  int escapes = 0;
  while (escapes < 2) {
    console::InputEvent e = console::ReadEvent(0.0);
    char line[96];
    if (e.kind == console::InputEvent::Kind::kClick) {
      std::snprintf(line, sizeof line, "klik   wiersz %d kolumna %d", e.row, e.col);
      escapes = 0;
    } else {
      std::string name = platform::KeyName(e.code);
      std::snprintf(line, sizeof line, "%-6d %s", e.code, name.c_str());
      escapes = e.code == console::key::kEsc ? escapes + 1 : 0;
    }
    // The name is UTF-8 for the letters 128..255; show those as their own byte.
    std::string text = line;
    if (e.code >= 128 && e.code <= 255 && e.kind == console::InputEvent::Kind::kKey) {
      std::snprintf(line, sizeof line, "%-6d ", e.code);
      text = std::string(line) + static_cast<char>(e.code);
    }
    Show(text);
  }
  console::AttachBackend(nullptr);  // puts the terminal back
  return 0;
}
