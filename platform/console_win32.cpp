// The console backend on the Win32 console API (the Windows build's
// TerminalBackend; terminal_backend.h has the interface).
//
// The model's cells go to the console as they are: a character (the CP852
// byte's glyph, as UTF-16) and an attribute, the PC attribute byte being the
// console's own attribute. Only the rows that changed since the last
// Present() are written. The cursor's shape is its visibility and size.
//
// At start the backend takes the console's buffer size, window, cursor and
// input mode, and sets buffer and window to 80 x 25; at exit (and when the
// console is closed) it puts them back, but leaves the window at the top of
// the buffer, so that the program's last screen stays on the console as it
// always did on Windows; the console's output code page is put back when the
// process ends, after the program's last words. Input is read raw: no line editing, no echo, Ctrl-C
// as a key (3), and the break handler takes Ctrl-C and Ctrl-Break without
// ending the program, which turns cancelling off.
//
// A window smaller than 80 x 25 (the display cannot show more, or the user
// made it smaller) shows the part of the screen that fits above its bottom
// row, which says that the window is too small for as long as it is, as the
// terminal backend does on Linux. The size is looked at with every update and
// when the console reports a new buffer size; a buffer that is no longer
// 80 x 25 is set back to it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/console_win32_keys.h"
#include "platform/cp852.h"
#include "platform/terminal_backend.h"

namespace skelbo2::platform {
namespace {

constexpr WORD kNoteAttribute = 0x70;  // black on light grey: the console's reverse

std::atomic<TerminalBackend::Impl*> g_open{nullptr};  // the backend that holds the console
std::atomic<UINT> g_saved_output_cp{0};                  // put back when the process ends

}  // namespace

struct TerminalBackend::Impl {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  CONSOLE_SCREEN_BUFFER_INFO saved_buffer{};
  CONSOLE_CURSOR_INFO saved_cursor{};
  DWORD saved_in_mode = 0;
  bool restored = false;
  bool mouse = false;

  const ScreenCells* screen = nullptr;
  ScreenCells shown{};
  bool shown_valid = false;
  int note_row = -1;    // the buffer row the small-window note covers, -1 none
  bool resized = false;  // the console reported a new buffer size
  int shown_shape = -1;
  std::deque<InputEvent> pending;
  LARGE_INTEGER frequency{};

  void SetInputMode() {
    DWORD mode = saved_in_mode;
    mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE);
    mode |= ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;  // new sizes of the buffer reported
    if (mouse) mode |= ENABLE_MOUSE_INPUT;  // quick edit stays off: clicks are ours
    else mode |= saved_in_mode & ENABLE_QUICK_EDIT_MODE;
    ::SetConsoleMode(in, mode);
  }

  void SetSize(COORD size, SMALL_RECT window) {
    SMALL_RECT tiny{0, 0, 0, 0};
    ::SetConsoleWindowInfo(out, TRUE, &tiny);  // the window must fit the new buffer
    ::SetConsoleScreenBufferSize(out, size);
    if (::SetConsoleWindowInfo(out, TRUE, &window)) return;
    // The display cannot show that window (a large font on a small screen):
    // as much of it as fits, never the one cell left from the step above;
    // the buffer scrolls.
    const COORD largest = ::GetLargestConsoleWindowSize(out);
    SMALL_RECT fit{0, 0, std::min<SHORT>(window.Right, static_cast<SHORT>(largest.X - 1)),
                   std::min<SHORT>(window.Bottom, static_cast<SHORT>(largest.Y - 1))};
    if (fit.Right > 0 && fit.Bottom > 0) ::SetConsoleWindowInfo(out, TRUE, &fit);
  }

  void Restore() {
    if (restored) return;
    restored = true;
    const SHORT width = static_cast<SHORT>(saved_buffer.srWindow.Right - saved_buffer.srWindow.Left);
    const SHORT height = static_cast<SHORT>(saved_buffer.srWindow.Bottom - saved_buffer.srWindow.Top);
    SetSize(saved_buffer.dwSize, SMALL_RECT{0, 0, width, height});  // at the top: the last screen shows
    ::SetConsoleCursorInfo(out, &saved_cursor);
    // The program prints its last screen as text once the console is given
    // back, as a terminal needs (platform/text_output.h: in one write of
    // UTF-16); here it lands on the same cells the screen already shows, and
    // the cursor ends below it. Anything else written to the console after
    // it goes through the C runtime as UTF-8.
    ::SetConsoleCursorPosition(out, COORD{0, 0});
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleTextAttribute(out, saved_buffer.wAttributes);
    ::SetConsoleMode(in, saved_in_mode);
  }

  // The part of the buffer the window shows, at most what the display can.
  SMALL_RECT Visible() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(out, &info)) return SMALL_RECT{0, 0, kScreenCols - 1, kScreenRows - 1};
    if (info.dwSize.X != kScreenCols || info.dwSize.Y != kScreenRows) {
      SetSize(COORD{kScreenCols, kScreenRows}, SMALL_RECT{0, 0, kScreenCols - 1, kScreenRows - 1});
      shown_valid = false;
      ::GetConsoleScreenBufferInfo(out, &info);
    }
    SMALL_RECT v = info.srWindow;
    const COORD largest = ::GetLargestConsoleWindowSize(out);
    if (largest.X > 0 && v.Right - v.Left + 1 > largest.X) v.Right = static_cast<SHORT>(v.Left + largest.X - 1);
    if (largest.Y > 0 && v.Bottom - v.Top + 1 > largest.Y) v.Bottom = static_cast<SHORT>(v.Top + largest.Y - 1);
    return v;
  }

  void Queue(const INPUT_RECORD& r) {
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
    } else if (r.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      win32keys::KeyEvent e{k.bKeyDown != FALSE, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                            k.dwControlKeyState};
      if (std::optional<int> code = win32keys::TranslateKey(e)) {
        int repeat = e.down && k.wRepeatCount > 1 ? k.wRepeatCount : 1;
        for (int i = 0; i < repeat; ++i) pending.push_back(InputEvent::Key(*code));
      }
    } else if (r.EventType == MOUSE_EVENT && mouse) {
      const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
      if (m.dwEventFlags == 0 && (m.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) &&
          m.dwMousePosition.Y < kScreenRows && m.dwMousePosition.X < kScreenCols)
        pending.push_back(InputEvent::Click(m.dwMousePosition.Y, m.dwMousePosition.X));
    }
  }

  // Reads what the console has now, without waiting.
  void Drain() {
    DWORD count = 0;
    while (::GetNumberOfConsoleInputEvents(in, &count) && count > 0) {
      INPUT_RECORD records[32];
      DWORD got = 0;
      if (!::ReadConsoleInputW(in, records, 32, &got) || got == 0) return;
      for (DWORD i = 0; i < got; ++i) Queue(records[i]);
    }
  }
};

namespace {

// A closed console window is asked of the program like a terminate signal on
// Linux: WaitEvent hands it on as an end request, the program ends through
// its own way out and exits from its main thread. This handler runs on a
// thread of its own, and the process ends when it returns, so it waits for
// that exit (the system allows a few seconds before it ends the process anyway).
std::atomic<int> g_end_request{0};
std::atomic<bool> g_end_delivered{false};
HANDLE g_end_event = nullptr;  // set with the request: wakes a wait for input

BOOL WINAPI BreakHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;  // cancelling is off: the program goes on
    default: {
      int none = 0;
      if (g_open.load() && g_end_event && g_end_request.compare_exchange_strong(none, static_cast<int>(event) + 1)) {
        ::SetEvent(g_end_event);
        ::Sleep(INFINITE);
      }
      if (TerminalBackend::Impl* impl = g_open.load()) impl->Restore();
      return FALSE;  // a second one, or nobody to ask: the usual end
    }
  }
}

void RestoreAtExit() {
  if (TerminalBackend::Impl* impl = g_open.load()) impl->Restore();
  if (UINT cp = g_saved_output_cp.load()) ::SetConsoleOutputCP(cp);
}

}  // namespace

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->in = ::GetStdHandle(STD_INPUT_HANDLE);
  impl->out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD out_mode = 0;
  if (!::GetConsoleMode(impl->in, &impl->saved_in_mode) || !::GetConsoleMode(impl->out, &out_mode) ||
      !::GetConsoleScreenBufferInfo(impl->out, &impl->saved_buffer)) {
    if (error) *error = "standard input and output must be a console";
    return nullptr;
  }
  ::GetConsoleCursorInfo(impl->out, &impl->saved_cursor);
  g_saved_output_cp.store(::GetConsoleOutputCP());
  ::QueryPerformanceFrequency(&impl->frequency);
  impl->SetSize(COORD{kScreenCols, kScreenRows}, SMALL_RECT{0, 0, kScreenCols - 1, kScreenRows - 1});
  impl->SetInputMode();
  g_open.store(impl.get());
  static bool handlers = false;
  if (!handlers) {
    handlers = true;
    g_end_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(BreakHandler, TRUE);
    std::atexit(RestoreAtExit);
  }
  return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)));
}

TerminalBackend::~TerminalBackend() {
  impl_->Restore();
  Impl* self = impl_.get();
  g_open.compare_exchange_strong(self, nullptr);
}

void TerminalBackend::Attach(const ScreenCells* screen) {
  impl_->screen = screen;
  impl_->shown_valid = false;
}

void TerminalBackend::Present() {
  Impl& m = *impl_;
  if (!m.screen) return;
  const ScreenCells& s = *m.screen;
  const SMALL_RECT v = m.Visible();
  const int cols = v.Right - v.Left + 1, rows = v.Bottom - v.Top + 1;
  const int note_row = cols < kScreenCols || rows < kScreenRows ? v.Bottom : -1;
  // The row under a note that moved or went shows the screen again.
  if (note_row != m.note_row) m.shown_valid = false;
  m.note_row = note_row;
  CHAR_INFO row[kScreenCols];
  for (int r = 0; r < kScreenRows; ++r) {
    if (r == note_row) continue;
    const int first = ScreenCells::Index(r, 0);
    bool same = m.shown_valid;
    for (int c = 0; same && c < kScreenCols; ++c)
      same = s.chars[first + c] == m.shown.chars[first + c] && s.attrs[first + c] == m.shown.attrs[first + c];
    if (same) continue;
    for (int c = 0; c < kScreenCols; ++c) {
      uint8_t ch = s.chars[first + c];
      row[c].Char.UnicodeChar = ch == 0 ? L' ' : static_cast<WCHAR>(Cp852ToUnicode(ch));
      row[c].Attributes = s.attrs[first + c];
    }
    SMALL_RECT where{0, static_cast<SHORT>(r), kScreenCols - 1, static_cast<SHORT>(r)};
    ::WriteConsoleOutputW(m.out, row, COORD{kScreenCols, 1}, COORD{0, 0}, &where);
  }
  m.shown.chars = s.chars;
  m.shown.attrs = s.attrs;
  m.shown_valid = true;
  if (note_row >= 0) {
    // Drawn with every update; the row is the note's while the window is small.
    char note[96];
    const int n = std::snprintf(note, sizeof note, " Okno %dx%d: za male, program potrzebuje 80x25 ", cols, rows);
    CHAR_INFO cells[kScreenCols];
    const int width = std::min(cols, static_cast<int>(kScreenCols));
    for (int c = 0; c < width; ++c) {
      cells[c].Char.UnicodeChar = c < n ? static_cast<WCHAR>(note[c]) : L' ';
      cells[c].Attributes = kNoteAttribute;
    }
    SMALL_RECT where{v.Left, v.Bottom, static_cast<SHORT>(v.Left + width - 1), v.Bottom};
    ::WriteConsoleOutputW(m.out, cells, COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &where);
  }

  if (s.cursor_shape != m.shown_shape) {
    static constexpr DWORD kSizes[] = {25, 25, 50, 100, 66};  // percent of the cell
    CONSOLE_CURSOR_INFO info{};
    info.bVisible = s.cursor_shape != 0;
    info.dwSize = kSizes[s.cursor_shape >= 0 && s.cursor_shape <= 4 ? s.cursor_shape : 1];
    ::SetConsoleCursorInfo(m.out, &info);
    m.shown_shape = s.cursor_shape;
  }
  const int col = s.cursor_col < kScreenCols ? s.cursor_col : kScreenCols - 1;
  ::SetConsoleCursorPosition(m.out, COORD{static_cast<SHORT>(col), static_cast<SHORT>(s.cursor_row)});
}

std::optional<InputEvent> TerminalBackend::WaitEvent(double timeout_seconds) {
  Impl& m = *impl_;
  const double deadline = timeout_seconds < 0 ? 0 : Now() + timeout_seconds;
  for (;;) {
    if (g_end_request.load() != 0 && !g_end_delivered.exchange(true))
      return InputEvent::EndRequest(g_end_request.load());
    m.Drain();
    if (m.resized) {
      m.resized = false;
      Present();
    }
    if (!m.pending.empty()) {
      InputEvent e = m.pending.front();
      m.pending.pop_front();
      return e;
    }
    DWORD wait_ms = INFINITE;
    if (timeout_seconds >= 0) {
      const double left = deadline - Now();
      if (left <= 0) return std::nullopt;
      wait_ms = static_cast<DWORD>(left * 1000.0) + 1;
    }
    const HANDLE handles[2] = {m.in, g_end_event};
    const DWORD count = g_end_event && !g_end_delivered.load() ? 2 : 1;
    if (::WaitForMultipleObjects(count, handles, FALSE, wait_ms) == WAIT_FAILED) return std::nullopt;
  }
}

double TerminalBackend::Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(impl_->frequency.QuadPart);
}

void TerminalBackend::EnableMouse(bool on) {
  impl_->mouse = on;
  impl_->SetInputMode();
}

}  // namespace skelbo2::platform
