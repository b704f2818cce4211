/*
 * Ends a run of Main either normally or from the terminate handler. RunMain turns a return, a
 * core::ProgramExit or a std::exception into a MainEnd, and FinishProgram then closes the work
 * areas and hands the last screen to the terminal. OnTerminate, installed by InstallQuitNet,
 * recovers a ProgramExit that could not unwind and finishes through the same FinishProgram.
 */
#include "app/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "console/console.h"
#include "core/error.h"
#include "core/runtime.h"
#include "platform/cp852.h"
#include "platform/process_end.h"
#include "platform/text_output.h"
#include "tables/work_areas.h"

namespace skelbo2::app {
namespace {

using platform::kScreenCols;
using platform::kScreenRows;

// The screen's text rows, trailing blanks cut, up to the last non-blank row.
std::string FinalScreenText(const platform::ScreenCells& cells) {
  std::string rows[kScreenRows];
  int last = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenCols; ++c) {
      uint8_t ch = cells.chars[platform::ScreenCells::Index(r, c)];
      row.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    // An all-blank row gives npos, and npos + 1 wraps to 0, so the row is erased to empty and does
    // not count as the last row.
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) last = r;
    rows[r] = std::move(row);
  }
  std::string out;
  // When every row is blank, last stays -1 and the result is "".
  for (int r = 0; r <= last; ++r) out += platform::Cp852ToUtf8(rows[r]) + "\n";
  return out;
}

std::terminate_handler g_previous_terminate = nullptr;

[[noreturn]] void OnTerminate() {
  // -1 marks "no ProgramExit pending"; only a ProgramExit's code, from 0 up, takes the finishing
  // path below.
  int code = -1;
  int end_request = 0;
  std::string note;
  if (std::exception_ptr pending = std::current_exception()) {
    try {
      std::rethrow_exception(pending);
    } catch (const core::ProgramExit& exit) {
      code = exit.code;
      end_request = exit.end_request;
      note = exit.note;
    } catch (...) {
    }
  }
  if (code >= 0 && core::HasRuntime()) {
    // Nothing can be asked any more: an error met while closing gives up.
    core::rt().set_error_handler([](const core::ErrorRecord&) { return core::ErrorAnswer::kDefault; });
    code = FinishProgram(code, note);
    if (end_request != 0) platform::EndAfterEndRequest(end_request);
    // _Exit runs no destructors or atexit handlers, which cannot be trusted once unwinding has
    // already failed.
    std::_Exit(code);
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

MainEnd RunMain(const RunOptions& options) {
  MainEnd end;
  try {
    Main(options);
    // Exceptions that are neither ProgramExit nor std::exception are not caught here and leave
    // RunMain.
    end.code = core::rt().exit_code();
  } catch (const core::ProgramExit& exit) {
    end.code = exit.code;
    end.end_request = exit.end_request;
    end.failure = exit.note;
  } catch (const std::exception& e) {
    end.failure = e.what();
    end.code = 1;
  }
  return end;
}

int FinishProgram(int exit_code, const std::string& failure) {
  tables::Areas().CloseAll();
  console::Refresh();
  // The screen is read after Refresh and before the backend is detached, so the text is the screen
  // as last shown.
  const std::string last_screen = FinalScreenText(console::State().screen);
  console::AttachBackend(nullptr);
  // In one write, not through the C runtime's stream: a Windows console given
  // a UTF-8 character in pieces shows each piece as a wrong character.
  std::fflush(stdout);
  platform::TextOutput& out = core::rt().Get<FinalScreenStream>().to_standard_error ? platform::StandardError()
                                                                                     : platform::StandardOutput();
  (void)platform::WriteText(out, last_screen);  // nobody left to tell
  if (!failure.empty()) std::fprintf(stderr, "skelbo2: %s\n", failure.c_str());
  std::fflush(stderr);
  return exit_code;
}

void InstallQuitNet() {
  std::terminate_handler previous = std::set_terminate(OnTerminate);
  // A second call would otherwise store OnTerminate as its own predecessor and call itself without
  // end.
  if (previous != OnTerminate) g_previous_terminate = previous;
}

}  // namespace skelbo2::app
