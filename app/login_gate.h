// Log-in serialization among skelbo2 stations.
//
// Log-in probes the company table for sole use, and when it gets it, resets
// every station slot as stale; then it closes the table and reopens it shared.
// Between that close and the reopen another station's probe would succeed,
// reset the slots again and hand out the same slot twice; and a station that
// starts while another holds the table for its probe would be refused the
// table and turned away although slots are free.
//
// Our stations therefore pass through a gate: a waiting exclusive lock on a
// reserved byte of firma.dbf (platform::locks::kLoginSerialByte), taken before
// the probe and given up once the shared reopen has succeeded or failed. Two
// stations that start together log in one after the other, each with its own
// slot. The gate's handle is opened for locks only (platform::Share::kLockOnly):
// it takes no part in the share-mode protocol, or the station would refuse its
// own exclusive probe. The suite's other programs do
// not know the byte and see the log-in unchanged.
//
// The wait is bounded like the slot lock's: a station inside the gate may be
// stopped at an error alert (a damaged firma.dbf, say) until someone answers
// it, and the stations behind it must not wait for that without end. The
// gate is tried, then tried again after pauses of 0.5 s on the console clock
// (app/locks.h, RetryFor); when the time is spent the log-in gives up as when
// the slot record cannot be locked.
#pragma once

#include <memory>
#include <string_view>

#include "platform/env.h"

namespace skelbo2::app {

class LoginGate {
 public:
  LoginGate() = default;
  ~LoginGate() { Leave(); }
  LoginGate(const LoginGate&) = delete;
  LoginGate& operator=(const LoginGate&) = delete;

  enum class Entry {
    kHeld,       // we are inside; Leave() lets the next station in
    kUnguarded,  // the table file cannot be opened (missing, no write access):
                 // the log-in goes on and the table open reports the problem
    kTimedOut,   // another station stayed inside for the whole wait
  };
  // Waits at most `seconds` (0: no limit) until no other station is inside
  // the gate, then holds it.
  Entry Enter(platform::Env& env, std::string_view table_file, double seconds);
  // Lets the next station in; nothing when not held.
  void Leave();
  bool held() const { return file_ != nullptr; }

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace skelbo2::app
