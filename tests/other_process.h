// Test support: another process (a second station) that holds a file open,
// and optionally a byte-range lock on it, until the test lets it go.
//
//   OtherProcess holder("firma.dbf", platform::Share::kExclusive);
//   ASSERT_TRUE(holder.ready());
//   ... the code under test meets the busy file ...
//   holder.Release();   // or let it go out of scope
//
// The child is forked; it opens the file through the default Env (the program's
// name, relative to the current directory; for reading and writing unless told
// otherwise), reports over a pipe, and waits for the parent to close its end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.h"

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
               platform::Access access = platform::Access::kReadWrite) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      platform::OpenOptions opts;
      opts.access = access;
      opts.share = share;
      auto file = platform::Env::Default().Open(name, opts);
      char ok = file.ok() ? '1' : '0';
      if (file.ok() && lock)
        if (!(*file)->Lock(lock->offset, lock->length, lock->kind, platform::LockWait::kFailImmediately).ok())
          ok = '0';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(hold[0], &c, 1);  // returns when the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_fd_ = hold[1];
    char c = '0';
    ready_ = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
  }
  ~OtherProcess() { Release(); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  bool ready() const { return ready_; }

  void Release() {
    if (hold_fd_ >= 0) ::close(hold_fd_);
    hold_fd_ = -1;
    if (pid_ > 0) {
      int status;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int hold_fd_ = -1;
  bool ready_ = false;
};

}  // namespace skelbo2::testsupport
