// Test support: another station as a real process, on every OS.
//
// The test executable is started again (ChildProcess) with kOtherStation and a
// list of steps, which it carries out through the default Env in the current
// directory, one line of output per step with the DOS error it met (0 for
// success):
//
//   open NAME shared|exclusive|none|lockonly [read|readwrite] [existing|create|always]
//                                          opens NAME (readwrite, existing by default)
//   lock OFFSET LENGTH x|s                 locks a range of the last file opened, without waiting
//   delete NAME                            deletes NAME
//   hold                                   says "hold", keeps every file open and lock
//                                          held until its input ends
//
// A copy of the test executable whose name begins with "blat" (any case) is a
// stand-in for the mail sender: it writes its arguments, one a line, to
// "args.txt" in the current directory and ends with exit code 3.
//
// A test executable that starts other stations ends its main with TestMain:
//
//   int main(int argc, char** argv) { return skelbo2::testkit::TestMain(argc, argv); }
#pragma once

#include <string>
#include <vector>

#include "testkit/child_process.h"

namespace skelbo2::testkit {

inline constexpr const char* kOtherStation = "--other-station";

class OtherStation {
 public:
  explicit OtherStation(const std::vector<std::string>& steps);
  // The error of the next step, in order; -1 when the station said nothing more.
  int Next();
  // Reads the step results up to "hold": true when every step succeeded and
  // the station now holds its files.
  bool Holding();
  // Lets it go (its input ends) and waits for it: its exit code.
  int Release() { return child_.Wait(); }

 private:
  ChildProcess child_;
};

// The error of the last of the steps, carried out by another station that
// then ends (-1 when it said nothing).
int OtherStationError(const std::vector<std::string>& steps);

// Carries out the steps (the arguments after kOtherStation); the exit code.
int RunStationSteps(const std::vector<std::string>& steps);

// The main of a test executable with other stations: the steps when started
// as one, else every test.
int TestMain(int argc, char** argv);

}  // namespace skelbo2::testkit
