// Test support: another process (a second station) that holds a file open,
// and optionally a byte-range lock on it, until the test lets it go.
//
//   OtherProcess holder("firma.dbf", platform::Share::kExclusive);
//   ASSERT_TRUE(holder.ready());
//   ... the code under test meets the busy file ...
//   holder.Release();   // or let it go out of scope
//
// The other process is this test executable started again as another
// station (testkit/other_station.h), on every OS: it opens the file through
// the default Env (the program's name, relative to the current directory;
// for reading and writing unless told otherwise) and holds it until the test
// lets it go. A test executable that uses it ends its main with
// testkit::TestMain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "testkit/other_station.h"

namespace skelbo2::testsupport {

struct HeldLock {
  uint64_t offset = 0;
  uint64_t length = 1;
  platform::LockKind kind = platform::LockKind::kExclusive;
};

class OtherProcess {
 public:
  OtherProcess(const std::string& name, platform::Share share,
               std::optional<HeldLock> lock = std::nullopt,
               platform::Access access = platform::Access::kReadWrite)
      : station_(Steps(name, share, lock, access)) {
    ready_ = station_.Holding();
  }
  ~OtherProcess() { Release(); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // It holds the file (and the lock).
  bool ready() const { return ready_; }

  void Release() {
    if (released_) return;
    released_ = true;
    station_.Release();
  }

 private:
  static std::vector<std::string> Steps(const std::string& name, platform::Share share,
                                        const std::optional<HeldLock>& lock, platform::Access access) {
    const char* share_word = share == platform::Share::kExclusive ? "exclusive"
                             : share == platform::Share::kNone    ? "none"
                             : share == platform::Share::kLockOnly ? "lockonly"
                                                                   : "shared";
    std::vector<std::string> steps = {"open", name, share_word,
                                      access == platform::Access::kRead ? "read" : "readwrite"};
    if (lock) {
      steps.insert(steps.end(), {"lock", std::to_string(lock->offset), std::to_string(lock->length),
                                 lock->kind == platform::LockKind::kShared ? "s" : "x"});
    }
    steps.push_back("hold");
    return steps;
  }

  testkit::OtherStation station_;
  bool ready_ = false;
  bool released_ = false;
};

}  // namespace skelbo2::testsupport
