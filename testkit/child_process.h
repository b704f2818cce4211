// Test support: this very test executable started again as another process,
// with a pipe to its standard input and one from its standard output. The
// same on every OS (child_process.cpp; starting and the pipes in
// child_process_posix.cpp and child_process_win32.cpp), so
// tests that need a second station as a real process run on Windows too.
//
//   ChildProcess child({"--other-station", "open", "firma.dbf", "exclusive", "hold"});
//   child.ReadLine();     // what it says, line by line
//   child.CloseInput();   // it sees the end of its input
//   int code = child.Wait();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skelbo2::testkit {

class ChildProcess {
 public:
  // Starts this executable with the arguments (no shell, arguments unchanged).
  explicit ChildProcess(const std::vector<std::string>& args);
  ~ChildProcess();  // closes its input and waits for it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  // The next line it writes (without the line end); nothing once its output ends.
  std::optional<std::string> ReadLine();
  // Writes text to its standard input; false when it cannot take it.
  bool Write(const std::string& text);
  // Closes its standard input.
  void CloseInput();
  // Waits for it to end: its exit code (-1 when it was never started).
  int Wait();

  struct Impl;

 private:
  // Up to size bytes of its output as they come; 0 once the output ended.
  size_t ReadSome(char* buffer, size_t size);

  std::unique_ptr<Impl> impl_;
  std::string buffered_;
};

// The file of the running executable.
std::string ThisExecutable();

}  // namespace skelbo2::testkit
