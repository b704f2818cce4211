// Terminal backend on ncursesw. ncurses does the drawing; input is read from
// the terminal's file descriptor directly and decoded by KeyDecoder, so that
// every terminal family's sequences, ESC-prefixed Alt keys and the escape delay
// are ours to control.
#include "platform/terminal_backend.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp852.h"
#include "platform/terminal_backend_keys.h"

namespace skelbo2::platform {
namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// What a signal handler needs to put the terminal back: only data and
// async-signal-safe calls (write, tcsetattr). The one process-wide record of
// this backend, since a handler can reach nothing else.
struct SignalRestore {
  termios saved{};
  bool have_termios = false;
  char reset[512] = {};
  size_t reset_length = 0;
  volatile sig_atomic_t active = 0;
};
SignalRestore g_restore;
volatile sig_atomic_t g_resized = 0;

constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
struct sigaction g_previous[std::size(kRestoreSignals)];
struct sigaction g_previous_winch;

void RestoreFromSignal() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  ssize_t ignored = write(STDOUT_FILENO, g_restore.reset, g_restore.reset_length);
  (void)ignored;
  if (g_restore.have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
}

void OnEndingSignal(int sig) {
  RestoreFromSignal();
  for (size_t i = 0; i < std::size(kRestoreSignals); ++i) {
    if (kRestoreSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  raise(sig);  // now with the handler the program had before: usually the end
}

// SIGTERM and SIGHUP are asked of the program (see the header): the signal
// waits here until WaitEvent hands it on, and a byte in the pipe wakes a wait
// that is already under way.
volatile sig_atomic_t g_end_request = 0;
volatile sig_atomic_t g_end_delivered = 0;
int g_end_pipe[2] = {-1, -1};

bool IsEndRequestSignal(int sig) { return sig == SIGTERM || sig == SIGHUP; }

void OnSignal(int sig) {
  if (IsEndRequestSignal(sig) && g_restore.active && !g_end_request && g_end_pipe[1] >= 0) {
    g_end_request = sig;
    ssize_t ignored = write(g_end_pipe[1], "x", 1);
    (void)ignored;
    return;
  }
  OnEndingSignal(sig);
}

// The end request not yet handed on, or 0.
int TakeEndRequest() {
  if (!g_end_request || g_end_delivered) return 0;
  g_end_delivered = 1;
  char drained[8];
  while (read(g_end_pipe[0], drained, sizeof drained) > 0) {
  }
  return g_end_request;
}

void OnResize(int) { g_resized = 1; }

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// PC colour number (bit 0 blue, bit 2 red) to the terminal's (bit 0 red, bit 2 blue).
short TerminalColour(int pc) {
  int low = pc & 7;
  int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return static_cast<short>(swapped | (pc & 8));
}

void AppendCap(std::string& out, const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s && s != reinterpret_cast<const char*>(-1)) out += s;
}

}  // namespace

struct TerminalBackend::Impl {
  SCREEN* term = nullptr;
  const ScreenCells* screen = nullptr;
  KeyDecoder decoder;
  std::string pending;          // bytes read but not yet decoded
  double pending_since = 0;     // when the first pending byte came
  std::array<wchar_t, 256> glyph{};
  std::array<attr_t, 256> attr{};
  std::array<short, 256> pair{};
  // What the terminal shows: a cell is redrawn when it differs or is not valid.
  std::array<uint8_t, kScreenRows * kScreenCols> shown_char{};
  std::array<uint8_t, kScreenRows * kScreenCols> shown_attr{};
  std::array<bool, kScreenRows * kScreenCols> shown_valid{};
  int shown_cursor_visibility = -1;
  bool mouse = false;
  bool input_ended = false;

  void SetUpColours();
  void SetUpGlyphs();
  void AddTerminfoKeys();
  void Invalidate() { shown_valid.fill(false); }
  void HandleResize();
  void Restore();
  bool ReadInput(int timeout_ms);
};

void TerminalBackend::Impl::SetUpGlyphs() {
  for (int b = 0; b < 256; ++b) {
    auto wc = static_cast<wchar_t>(Cp852ToUnicode(static_cast<uint8_t>(b)));
    if (b == 0) wc = L' ';
    if (wcwidth(wc) != 1) wc = b == 0xF0 ? L'-' : (wcwidth(L'?') == 1 ? L'?' : L' ');
    glyph[b] = wc;
  }
}

void TerminalBackend::Impl::SetUpColours() {
  bool colour = has_colors() && start_color() == OK;
  int n = 0;
  if (colour && COLORS >= 16 && COLOR_PAIRS >= 256) n = 16;
  else if (colour && COLORS >= 8 && COLOR_PAIRS >= 64) n = 8;
  if (n) {
    // Pair 0 cannot be redefined everywhere; it is made light grey on black
    // and the numbering below gives that combination pair 0.
    assume_default_colors(TerminalColour(7), TerminalColour(0));
    for (int bg = 0; bg < n; ++bg)
      for (int fg = 0; fg < n; ++fg) {
        int p = (bg * n + fg) ^ 7;
        if (p != 0) init_pair(static_cast<short>(p), TerminalColour(fg), TerminalColour(bg));
      }
  }
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F, bg = (a >> 4) & 0x0F;
    attr_t extra = A_NORMAL;
    if (n == 8) {
      if (fg & 8) extra |= A_BOLD;
      fg &= 7, bg &= 7;
    }
    if (n) {
      pair[a] = static_cast<short>((bg * n + fg) ^ 7);
      attr[a] = extra;
    } else {
      pair[a] = 0;
      attr[a] = ((bg & 7) >= 4 || bg == 7 ? A_REVERSE : A_NORMAL) | (fg & 8 ? A_BOLD : A_NORMAL);
    }
  }
}

void TerminalBackend::Impl::AddTerminfoKeys() {
  static constexpr struct {
    const char* cap;
    SpecialKey key;
  } kCaps[] = {
      {"kf1", SpecialKey::kF1},     {"kf2", SpecialKey::kF2},     {"kf3", SpecialKey::kF3},
      {"kf4", SpecialKey::kF4},     {"kf5", SpecialKey::kF5},     {"kf6", SpecialKey::kF6},
      {"kf7", SpecialKey::kF7},     {"kf8", SpecialKey::kF8},     {"kf9", SpecialKey::kF9},
      {"kf10", SpecialKey::kF10},   {"kf11", SpecialKey::kF11},   {"kf12", SpecialKey::kF12},
      {"khome", SpecialKey::kHome}, {"kend", SpecialKey::kEnd},   {"kpp", SpecialKey::kPgUp},
      {"knp", SpecialKey::kPgDn},   {"kich1", SpecialKey::kIns},  {"kdch1", SpecialKey::kDel},
      {"kcuu1", SpecialKey::kUp},   {"kcud1", SpecialKey::kDown}, {"kcub1", SpecialKey::kLeft},
      {"kcuf1", SpecialKey::kRight}, {"kent", SpecialKey::kEnter},
  };
  for (const auto& c : kCaps) {
    const char* s = tigetstr(const_cast<char*>(c.cap));
    if (s && s != reinterpret_cast<const char*>(-1)) decoder.AddSequence(s, c.key);
  }
}

void TerminalBackend::Impl::HandleResize() {
  g_resized = 0;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  clearok(curscr, TRUE);
  erase();
  Invalidate();
}

void TerminalBackend::Impl::Restore() {
  if (!term) return;
  if (mouse) {
    fflush(stdout);
    ssize_t ignored = write(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
    (void)ignored;
  }
  curs_set(1);
  endwin();
  delscreen(term);
  term = nullptr;
  if (g_restore.have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
  g_restore.active = 0;
  for (size_t i = 0; i < std::size(kRestoreSignals); ++i)
    sigaction(kRestoreSignals[i], &g_previous[i], nullptr);
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
}

namespace {
TerminalBackend::Impl* g_open = nullptr;  // the backend that holds the terminal, for exit()
void RestoreAtExit() {
  if (g_open) g_open->Restore();
}
}  // namespace

// Reads what the terminal has sent, waiting up to timeout_ms (-1 without
// limit). False when nothing came.
bool TerminalBackend::Impl::ReadInput(int timeout_ms) {
  if (input_ended) return false;
  pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {g_end_pipe[0], POLLIN, 0}};
  int r = poll(p, g_end_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (r <= 0) return false;  // time-out, or a signal (a resize) broke the wait
  if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;  // an end request woke it
  char buf[256];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    if (pending.empty()) pending_since = MonotonicSeconds();
    pending.append(buf, static_cast<size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: end as on a hang-up.
    input_ended = true;
    raise(SIGHUP);
  }
  return false;
}

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalBackend::~TerminalBackend() {
  impl_->Restore();
  if (g_open == impl_.get()) g_open = nullptr;
}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (g_open) return fail("the terminal is already in use");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return fail("not a terminal");
  // Only the character type: number formatting elsewhere must not follow the locale.
  if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) return fail("no UTF-8 locale");

  const char* term_type = std::getenv("TERM");
  if (!term_type || !*term_type) return fail("TERM is not set, so the terminal type is not known");
  const std::string type = term_type;

  auto impl = std::make_unique<Impl>();
  g_restore.have_termios = tcgetattr(STDIN_FILENO, &g_restore.saved) == 0;
  set_escdelay(static_cast<int>(kEscapeDelaySeconds * 1000));
  impl->term = newterm(nullptr, stdout, stdin);
  if (!impl->term) return fail("the terminal type \"" + type + "\" (TERM) is not known");
  set_term(impl->term);
  // The program draws a full screen: a terminal that cannot put the cursor
  // at a row and column ("dumb", a printing terminal) would show it all on
  // one line.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (!cup || cup == reinterpret_cast<const char*>(-1)) {
    endwin();
    delscreen(impl->term);
    impl->term = nullptr;
    if (g_restore.have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
    return fail("the terminal type \"" + type + "\" (TERM) cannot move the cursor; a full-screen terminal is needed");
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  impl->SetUpColours();
  impl->SetUpGlyphs();
  impl->AddTerminfoKeys();

  std::string reset;
  AppendCap(reset, "sgr0");
  AppendCap(reset, "cnorm");
  AppendCap(reset, "rmcup");
  reset += kMouseOff;
  g_restore.reset_length = std::min(reset.size(), sizeof g_restore.reset);
  std::memcpy(g_restore.reset, reset.data(), g_restore.reset_length);
  g_restore.active = 1;

  if (g_end_pipe[0] < 0 && ::pipe2(g_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_end_pipe[0] = g_end_pipe[1] = -1;
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kRestoreSignals); ++i) {
    sigaction(kRestoreSignals[i], nullptr, &g_previous[i]);
    // A signal the program was started with ignored (a background job of a
    // script ignores SIGINT) stays ignored: putting the terminal back for it
    // would leave the program running on a terminal it no longer drives.
    bool ignored = !(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN;
    if (!ignored) sigaction(kRestoreSignals[i], &sa, nullptr);
  }
  struct sigaction winch{};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &g_previous_winch);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(RestoreAtExit);
    at_exit_registered = true;
  }

  erase();
  impl->Invalidate();
  g_open = impl.get();
  return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)));
}

void TerminalBackend::Attach(const ScreenCells* screen) {
  impl_->screen = screen;
  impl_->Invalidate();
}

void TerminalBackend::Present() {
  Impl& m = *impl_;
  if (!m.screen || !m.term) return;
  if (g_resized) m.HandleResize();
  const bool small = LINES < kScreenRows || COLS < kScreenCols;
  int rows = std::min(LINES, kScreenRows);
  int cols = std::min(COLS, kScreenCols);
  // The note about a small terminal keeps the terminal's bottom row: the
  // program's own drawing there would hide it at once.
  if (small && rows == LINES) rows = std::max(0, rows - 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      int i = ScreenCells::Index(r, c);
      uint8_t ch = m.screen->chars[i], at = m.screen->attrs[i];
      if (m.shown_valid[i] && m.shown_char[i] == ch && m.shown_attr[i] == at) continue;
      wchar_t text[2] = {m.glyph[ch], L'\0'};
      cchar_t cell;
      setcchar(&cell, text, m.attr[at], m.pair[at], nullptr);
      mvadd_wch(r, c, &cell);
      m.shown_char[i] = ch;
      m.shown_attr[i] = at;
      m.shown_valid[i] = true;
    }
  }
  if (small) {
    // Drawn with every update; the row is the note's while the terminal is small.
    char note[128];
    std::snprintf(note, sizeof note, " Terminal %dx%d: za maly, program potrzebuje 80x25 ", COLS,
                  LINES);
    attrset(A_REVERSE);
    mvaddnstr(LINES - 1, 0, note, COLS);
    attrset(A_NORMAL);
  }
  int visibility = m.screen->cursor_shape == 0 ? 0 : m.screen->cursor_shape == 1 ? 1 : 2;
  int cr = m.screen->cursor_row;
  int cc = std::min(m.screen->cursor_col, kScreenCols - 1);
  if (cr < 0 || cr >= rows || cc < 0 || cc >= cols) visibility = 0;
  if (visibility != m.shown_cursor_visibility) {
    curs_set(visibility);
    m.shown_cursor_visibility = visibility;
  }
  if (visibility) move(cr, cc);
  refresh();
}

std::optional<InputEvent> TerminalBackend::WaitEvent(double timeout_seconds) {
  Impl& m = *impl_;
  bool forever = timeout_seconds < 0;
  double deadline = MonotonicSeconds() + (forever ? 0 : timeout_seconds);
  while (true) {
    if (int sig = TakeEndRequest()) return InputEvent::EndRequest(sig);
    if (g_resized) Present();
    if (!m.pending.empty()) {
      double waited = MonotonicSeconds() - m.pending_since;
      KeyDecoder::Step step = m.decoder.Decode(m.pending, waited >= kEscapeDelaySeconds);
      if (step.status != KeyDecoder::Status::kNeedMore) {
        m.pending.erase(0, step.consumed);
        m.pending_since = MonotonicSeconds();
        if (step.status == KeyDecoder::Status::kEvent) return step.event;
        continue;
      }
    }
    double now = MonotonicSeconds();
    int timeout_ms = -1;
    if (!forever) {
      double left = deadline - now;
      timeout_ms = left <= 0 ? 0 : static_cast<int>(left * 1000 + 0.999);
    }
    if (!m.pending.empty()) {
      // The beginning of a sequence: wait for its rest only the escape delay.
      double rest = kEscapeDelaySeconds - (now - m.pending_since);
      int rest_ms = std::max(1, static_cast<int>(rest * 1000 + 0.999));
      timeout_ms = timeout_ms < 0 ? rest_ms : std::min(timeout_ms, rest_ms);
    }
    if (m.input_ended) {
      if (forever) sleep(1);  // nothing will come; do not spin
      return std::nullopt;
    }
    bool got = m.ReadInput(timeout_ms);
    if (!got && !forever && MonotonicSeconds() >= deadline) {
      if (m.pending.empty()) return std::nullopt;
      // A lone ESC whose delay has passed is decoded now; a younger one by a later call.
      if (MonotonicSeconds() - m.pending_since < kEscapeDelaySeconds) return std::nullopt;
    }
  }
}

double TerminalBackend::Now() { return MonotonicSeconds(); }

void TerminalBackend::EnableMouse(bool on) {
  Impl& m = *impl_;
  if (on == m.mouse || !m.term) return;
  m.mouse = on;
  fflush(stdout);
  const char* s = on ? kMouseOn : kMouseOff;
  ssize_t ignored = write(STDOUT_FILENO, s, std::strlen(s));
  (void)ignored;
}

}  // namespace skelbo2::platform
