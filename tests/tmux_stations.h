// Test harness: stations running the real skelbo2 binary in real terminals.
//
// Each test gets a company folder of its own and a tmux server of its own
// (socket inside that folder), so tests never see each other's sessions. A
// station is a tmux session of 80 x 25 running the program; its pane stays
// after the program ends, and the exit code lands in <name>.exit. Keys go in
// with send-keys, the screen comes back with capture-pane; every wait is a
// bounded poll, never a fixed sleep.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "testkit/dbf_writer.h"
#include "testkit/temp_folder.h"

namespace skelbo2::testsupport {

inline constexpr const char* kViewerKeys = "Esc-Wyjscie";
inline constexpr const char* kClosingLine = "Koniec pracy programu Skelbo2";
inline constexpr const char* kScaleCopy = "drive_c/program files/dibalcom/tx.txt";

// Runs a shell command; its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The text as one single-quoted shell word.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Polls every 50 ms for up to `seconds`.
inline bool Eventually(const std::function<bool()>& done, double seconds = 10) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

class TmuxStations : public ::testing::Test {
 protected:
  TmuxStations() { std::filesystem::create_directories(dir_ + "/drive_c"); }
  ~TmuxStations() override { Shell(Tmux() + " kill-server 2>/dev/null"); }
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }

  std::string Tmux() const { return "tmux -S " + Quote(dir_ + "/tmux.sock") + " -f /dev/null"; }

  // Starts the program as station `name` in the company folder. env_settings
  // are more NAME=value words for env(1), after the usual ones (so they win).
  void Start(const std::string& name, const std::string& args = "", const std::string& env_settings = "") {
    std::string program = "cd " + Quote(dir_) + " && env TERM=xterm-256color LANG=C.UTF-8 SKELBO2_DRIVE_C=" +
                          Quote(dir_ + "/drive_c") + " " + env_settings + " " + Quote(SKELBO2_BINARY) + " " +
                          args + "; echo $? > " + Quote(ExitFile(name)) + "; sleep 120";
    Shell(Tmux() + " new-session -d -s " + name + " -x 80 -y 25 " + Quote(program));
  }
  std::string Screen(const std::string& name) {
    return Shell(Tmux() + " capture-pane -p -t " + name + " 2>/dev/null");
  }
  bool Shows(const std::string& name, const std::string& text, double seconds = 10) {
    return Eventually([&] { return Screen(name).find(text) != std::string::npos; }, seconds);
  }
  // The text has gone from the screen (or never was there) within the time.
  // After Escape, wait for what it closes to go before sending more keys: an
  // ESC followed at once by a key's sequence is that key with Alt.
  bool Hides(const std::string& name, const std::string& text, double seconds = 10) {
    return Eventually([&] { return Screen(name).find(text) == std::string::npos; }, seconds);
  }
  void Keys(const std::string& name, const std::string& keys) {
    Shell(Tmux() + " send-keys -t " + name + " " + keys);
  }
  std::string ExitFile(const std::string& name) const { return dir_ + "/" + name + ".exit"; }
  // The exit code once the program has ended; -1 when it did not end in time.
  int ExitCode(const std::string& name) {
    std::string path = ExitFile(name);
    if (!Eventually([&] {
          return std::filesystem::exists(path) && !testkit::ReadFileBytes(path).empty();
        }))
      return -1;
    return std::atoi(testkit::ReadFileBytes(path).c_str());
  }
  std::string Read(const std::string& rel) { return testkit::ReadFileBytes(dir_ + "/" + rel); }
  bool Exists(const std::string& rel) { return std::filesystem::exists(dir_ + "/" + rel); }

  testkit::TempFolder temp_{"skelbo2-tmux"};
  const std::string dir_ = temp_.path().string();
};

}  // namespace skelbo2::testsupport
