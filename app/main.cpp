// skelbo2: the scale export as a program.
//
// Sets up the runtime root with the terminal console and the run-time error
// report, runs MAIN and ends with its exit code: 0, or 1 after "Quit" in the
// error report. Command-line arguments are accepted and ignored.
//
// The terminal backend shows the program on the terminal's alternate screen
// and switches back to the normal screen when it ends, which would take the
// program's last words with it ("Koniec pracy programu Skelbo2", or a message
// such as "Wszystkie stacje zajete" that ended the run, or the error report's
// lines). So once the console has let the terminal go, the screen as the
// program left it is written to the normal screen, from the top row down to
// the last row that holds anything: what the user would still see on a
// console that the program leaves as it is.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/startup.h"
#include "console/console.h"
#include "console/errorsys.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/terminal_backend.h"
#include "tables/work_areas.h"

namespace {

using skelbo2::platform::kScreenCols;
using skelbo2::platform::kScreenRows;

// The screen's text rows, trailing blanks cut, up to the last non-blank row.
std::string FinalScreenText(const skelbo2::platform::ScreenCells& cells) {
  std::string rows[kScreenRows];
  int last = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenCols; ++c) {
      uint8_t ch = cells.chars[skelbo2::platform::ScreenCells::Index(r, c)];
      row.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) last = r;
    rows[r] = std::move(row);
  }
  std::string out;
  for (int r = 0; r <= last; ++r) out += skelbo2::platform::Cp852ToUtf8(rows[r]) + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  namespace s2 = skelbo2;
  (void)argc;
  s2::core::Runtime runtime(s2::platform::Env::Default());
  s2::core::RuntimeScope scope(runtime);

  std::string why;
  auto terminal = s2::platform::TerminalBackend::Open(&why);
  if (!terminal) {
    std::fprintf(stderr, "skelbo2: %s\n", why.c_str());
    return 1;
  }
  s2::console::AttachBackend(std::move(terminal));
  s2::console::InstallErrorSys(argv[0] ? argv[0] : "skelbo2");

  int code = 0;
  std::string failure;
  try {
    s2::app::Main();
    code = runtime.exit_code();
  } catch (const s2::core::ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& e) {
    failure = e.what();
    code = 1;
  }
  s2::tables::Areas().CloseAll();

  // Let the terminal go, then leave the program's last screen on it.
  s2::console::Refresh();
  const std::string last_screen = FinalScreenText(s2::console::State().screen);
  s2::console::AttachBackend(nullptr);
  std::fputs(last_screen.c_str(), stdout);
  if (!failure.empty()) std::fprintf(stderr, "skelbo2: %s\n", failure.c_str());
  std::fflush(stdout);
  return code;
}
