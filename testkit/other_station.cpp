/*
 * One executable plays both sides. On the test side, OtherStation starts a child with
 * kOtherStation and a list of steps, then reads its output line by line. In the child,
 * RunStationSteps carries out the steps and prints "step error" for each. TestMain picks the role
 * from argv. Next and Holding read the same stream, so they consume results in order, and Release
 * ends the child's input.
 */
#include "testkit/other_station.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/cp852.h"
#include "platform/env.h"

namespace skelbo2::testkit {
namespace {

// The flag goes first because TestMain looks only at argv[1] for it.
std::vector<std::string> WithFlag(const std::vector<std::string>& steps) {
  std::vector<std::string> args{kOtherStation};
  args.insert(args.end(), steps.begin(), steps.end());
  return args;
}

// Flushed per line, so the parent sees each result while the child still runs, for example when it
// is blocked in hold.
void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

OtherStation::OtherStation(const std::vector<std::string>& steps) : child_(WithFlag(steps)) {}

// The number after the last space: "lock 33" gives 33. "hold" has no space, so it reads as -1,
// like the end of output.
int OtherStation::Next() {
  std::optional<std::string> line = child_.ReadLine();
  if (!line) return -1;
  size_t space = line->rfind(' ');
  return space == std::string::npos ? -1 : std::stoi(line->substr(space + 1));
}

// Results of 0 continue the loop. A nonzero error, an unparsable line or the end of output gives
// false. For example, "open 0" then "lock 33" returns false at the lock line.
bool OtherStation::Holding() {
  for (;;) {
    std::optional<std::string> line = child_.ReadLine();
    if (!line) return false;
    if (*line == "hold") return true;
    size_t space = line->rfind(' ');
    if (space == std::string::npos || line->substr(space + 1) != "0") return false;
  }
}

// Reads to the first -1, either the end of output or a "hold" line. Release then ends the child's
// input, so a holding child also exits. Its exit code is dropped.
int OtherStationError(const std::vector<std::string>& steps) {
  OtherStation station(steps);
  int last = -1;
  for (int e; (e = station.Next()) != -1;) last = e;
  station.Release();
  return last;
}

// Each step consumes its arguments by advancing i. arg(k) gives an empty string past the end, so a
// missing argument reads as empty.
int RunStationSteps(const std::vector<std::string>& steps) {
  namespace p = platform;
  p::Env& env = p::Env::Default();
  std::vector<std::unique_ptr<p::File>> files;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    auto arg = [&](size_t k) { return i + k < steps.size() ? steps[i + k] : std::string(); };
    if (step == "open") {
      p::OpenOptions opts;
      opts.access = p::Access::kReadWrite;
      // A missing or unknown share word opens shared.
      const std::string share = arg(2);
      opts.share = share == "exclusive"  ? p::Share::kExclusive
                   : share == "none"     ? p::Share::kNone
                   : share == "lockonly" ? p::Share::kLockOnly
                                         : p::Share::kShared;
      // Counts the words used after "open". Up to two option words at positions 3 and 4 are taken
      // in any order. The first unknown word stops the scan and is read as the next step: in "open
      // A shared read lock 0 1 x", "lock" starts the next step.
      size_t used = 2;
      for (size_t k = 3; k <= 4; ++k) {
        const std::string o = arg(k);
        if (o == "read") opts.access = p::Access::kRead;
        else if (o == "readwrite") opts.access = p::Access::kReadWrite;
        else if (o == "create") opts.disposition = p::Disposition::kCreateAlways;
        else if (o == "always") opts.disposition = p::Disposition::kOpenAlways;
        else if (o == "existing") opts.disposition = p::Disposition::kOpenExisting;
        else break;
        used = k;
      }
      auto f = env.Open(arg(1), opts);
      Say("open " + std::to_string(f.error()));
      // Files stay open until the function returns, so locks persist. lock always acts on the last
      // file opened successfully.
      if (f.ok()) files.push_back(std::move(f.value()));
      i += used;
    } else if (step == "lock") {
      // With no file open, 100 is reported without calling anything.
      int err = 100;
      if (!files.empty()) {
        // "s" asks for a shared lock and anything else for exclusive. std::stoull throws on a
        // missing or non-numeric offset.
        err = files.back()->Lock(std::stoull(arg(1)), std::stoull(arg(2)),
                                 arg(3) == "s" ? p::LockKind::kShared : p::LockKind::kExclusive,
                                 p::LockWait::kFailImmediately).error();
      }
      Say("lock " + std::to_string(err));
      i += 3;
    } else if (step == "delete") {
      Say("delete " + std::to_string(env.Delete(arg(1)).error()));
      i += 1;
    } else if (step == "hold") {
      Say("hold");
      char c;
      // Blocks until the input ends. Later steps still run after that.
      while (std::cin.get(c)) {
      }
    } else {
      // An unknown step ends the run with exit code 2. Steps after it never run.
      Say("unknown 100");
      return 2;
    }
  }
  return 0;
}

int TestMain(int argc, char** argv) {
  std::string name = std::filesystem::path(argv[0]).filename().string();
  // Checked before any flag, so a copy named "blat…" needs no arguments of its own.
  if (name.size() >= 4 && platform::StartsWithNoCase(name, "blat")) {
    std::ofstream out("args.txt", std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
    return 3;
  }
  // In the station role Google Test is never initialized. Every argument after the flag is a step.
  if (argc > 1 && std::string(argv[1]) == kOtherStation)
    return RunStationSteps(std::vector<std::string>(argv + 2, argv + argc));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace skelbo2::testkit
