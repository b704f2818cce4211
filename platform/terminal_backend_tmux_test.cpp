// End to end: the keycodes tool in a real terminal (tmux, 80 x 25), keys sent
// with send-keys, codes and colours read back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/temp_folder.h"

namespace {

std::string RunCapture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

class Tmux {
 public:
  // A server of its own for every test: a server still going down after the
  // previous test must not take the next test's session with it. Its socket
  // lies in a folder of its own, removed afterwards (a killed server leaves
  // its socket file behind).
  Tmux() : socket_(dir_.Path("tmux.sock")) {}
  ~Tmux() { RunCapture(Base() + " kill-server 2>/dev/null"); }
  std::string Base() const { return "tmux -S " + Quote(socket_) + " -f /dev/null"; }
  // A path in the server's folder, for files the test's shells leave.
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  void Start(const std::string& term, int cols, int rows) {
    StartCommand(std::string("env TERM=") + term + " LANG=C.UTF-8 " + KEYCODES_PATH, cols, rows);
  }
  void StartCommand(const std::string& program, int cols, int rows) {
    RunCapture(Base() + " new-session -d -s t -x " + std::to_string(cols) + " -y " +
               std::to_string(rows) + " " + Quote(program));
  }
  void Send(const std::string& keys) { RunCapture(Base() + " send-keys -t t " + keys); }
  std::string Capture(bool escapes = false) {
    return RunCapture(Base() + " capture-pane -p " + (escapes ? "-e " : "") + "-t t 2>/dev/null");
  }
  bool Alive() { return RunCapture(Base() + " has-session -t t 2>/dev/null && echo yes") == "yes\n"; }
  // Waits (for the real program, up to 10 s) until the pane shows text on a row.
  bool WaitForRow(int row, const std::string& prefix) {
    for (int i = 0; i < 200; ++i) {
      auto lines = Lines(Capture());
      if (row < static_cast<int>(lines.size()) && lines[row].rfind(prefix, 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  skelbo2::testkit::TempFolder dir_{"skelbo2-kc"};
  std::string socket_;
};

bool HaveTmux() { return RunCapture("command -v tmux") != ""; }

class KeycodesInTmux : public ::testing::TestWithParam<const char*> {};

TEST_P(KeycodesInTmux, KeysArriveAsTheirCodesAndColoursShow) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  tmux.Start(GetParam(), 80, 25);
  ASSERT_TRUE(tmux.WaitForRow(1, " kod")) << tmux.Capture();

  struct Case {
    const char* keys;  // send-keys arguments
    int code;
  } cases[] = {
      {"F5", -4},        {"M-F5", -34},      {"C-F5", -24},     {"C-PageDown", 30},
      {"C-PageUp", 31},  {"Home", 1},        {"End", 6},        {"PageDown", 3},
      {"Up", 5},         {"S-Up", 425},      {"C-Left", 26},    {"M-Up", 408},
      {"F1", 28},        {"F12", -41},       {"M-k", 293},      {"M-p", 281},
      {"C-b", 2},        {"BTab", 271},      {"Enter", 13},     {"DC", 7},
      {"-l ż", 190},     {"-l Ą", 164},
  };
  int row = 2;
  for (const auto& c : cases) {
    tmux.Send(c.keys);
    char want[32];
    std::snprintf(want, sizeof want, " %-6d ", c.code);
    ASSERT_TRUE(tmux.WaitForRow(row, want)) << c.keys << "\n" << tmux.Capture();
    ++row;
  }
  // Polish letters are shown as their glyphs.
  auto lines = Lines(tmux.Capture());
  EXPECT_EQ(lines[22], " 190    ż");
  EXPECT_EQ(lines[23], " 164    Ą");

  // The header row: bright white (97) on blue (44): PC blue is the terminal's blue.
  std::string coloured = Lines(tmux.Capture(true))[0];
  size_t text = coloured.find("skelbo2");
  ASSERT_NE(text, std::string::npos);
  std::string sgr = coloured.substr(0, text);
  EXPECT_NE(sgr.find("97"), std::string::npos) << sgr;
  EXPECT_NE(sgr.find("44"), std::string::npos) << sgr;

  // Esc twice ends the program and gives the terminal back.
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitForRow(24, " 27 ")) << tmux.Capture();
  tmux.Send("Escape");
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = !tmux.Alive();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Terms, KeycodesInTmux,
                         ::testing::Values("tmux-256color", "xterm-256color"),
                         [](const auto& info) {
                           return std::string(info.param) == "tmux-256color" ? "Tmux256color" : "Xterm256color";
                         });

TEST(KeycodesInSmallTerminal, ShowsWhatFitsAndSaysSo) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  tmux.Start("xterm-256color", 60, 20);
  ASSERT_TRUE(tmux.WaitForRow(19, " Terminal 60x20: za maly")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForRow(0, " skelbo2 keycodes: nacisnij klawisz (Esc dwa r"));
  tmux.Send("F5");
  EXPECT_TRUE(tmux.WaitForRow(2, " -4 "));
  // The program's own lines reach the terminal's bottom row and beyond: the
  // note keeps that row.
  for (int i = 0; i < 20; ++i) tmux.Send("F6");
  EXPECT_TRUE(tmux.WaitForRow(18, " -5 ")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForRow(19, " Terminal 60x20: za maly")) << tmux.Capture();
}

// The process id a shell wrote into a file.
int ReadPid(const std::string& pid_file) {
  FILE* f = std::fopen(pid_file.c_str(), "r");
  if (!f) return 0;
  int pid = 0;
  if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
  std::fclose(f);
  std::remove(pid_file.c_str());
  return pid;
}

// After keycodes ends, the shell shows the terminal's modes on the screen.
const std::string kShowModes =
    "; printf 'modes:'; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo "
    "-e -echo | tr '\\n' ' '; echo ':done'; sleep 30";

class KeycodesEndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(KeycodesEndedBySignal, TerminalIsPutBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  std::string pid_file = tmux.Path("keycodes.pid");
  // keycodes runs in the foreground (so no signal is ignored for it) with the
  // process id of the shell that execs it.
  std::string inner = "echo $$ >" + pid_file + "; TERM=xterm-256color LANG=C.UTF-8 exec " +
                      std::string(KEYCODES_PATH);
  tmux.StartCommand("sh -c " + Quote("sh -c " + Quote(inner) + kShowModes), 80, 25);
  ASSERT_TRUE(tmux.WaitForRow(1, " kod")) << tmux.Capture();
  int pid = ReadPid(pid_file);
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, GetParam()), 0);
  std::string screen;
  for (int i = 0; i < 200; ++i) {
    screen = tmux.Capture();
    if (screen.find(":done") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Back on the normal screen, in the modes the shell had: line editing and echo.
  EXPECT_EQ(screen.find("skelbo2 keycodes"), std::string::npos) << screen;
  EXPECT_NE(screen.find("modes:icanon echo"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Signals, KeycodesEndedBySignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGINT ? "Sigint" : info.param == SIGTERM ? "Sigterm" : "Sighup";
                         });

// A signal the program was started with ignored (a shell's background job
// ignores SIGINT) passes it by: the terminal stays the program's.
TEST(KeycodesInTmux, IgnoredSignalLeavesTheTerminalAlone) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  std::string pid_file = tmux.Path("keycodes.pid");
  std::string script = std::string("TERM=xterm-256color LANG=C.UTF-8 ") + KEYCODES_PATH +
                       " </dev/tty & echo $! >" + pid_file + "; wait; echo ':ended'; sleep 30";
  tmux.StartCommand("sh -c " + Quote(script), 80, 25);
  ASSERT_TRUE(tmux.WaitForRow(1, " kod")) << tmux.Capture();
  int pid = ReadPid(pid_file);
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, SIGINT), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.Send("F5");
  EXPECT_TRUE(tmux.WaitForRow(2, " -4 ")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitForRow(0, " skelbo2 keycodes")) << tmux.Capture();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitForRow(3, " 27 ")) << tmux.Capture();
  tmux.Send("Escape");
  std::string screen;
  for (int i = 0; i < 200 && screen.find(":ended") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = tmux.Capture();
  }
  EXPECT_NE(screen.find(":ended"), std::string::npos) << screen;
}

}  // namespace
