#include "app/login_gate.h"

#include "app/locks.h"
#include "platform/lock_offsets.h"

namespace skelbo2::app {

LoginGate::Entry LoginGate::Enter(platform::Env& env, std::string_view table_file, double seconds) {
  Leave();
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;  // a write lock needs a writable descriptor
  opts.share = platform::Share::kLockOnly;
  opts.disposition = platform::Disposition::kOpenExisting;
  auto file = env.Open(table_file, opts);
  if (!file.ok()) return Entry::kUnguarded;
  platform::File& gate = *file.value();
  bool refused_otherwise = false;
  const bool inside = RetryFor(seconds, [&gate, &refused_otherwise] {
    auto locked = gate.Lock(platform::locks::kLoginSerialByte, 1, platform::LockKind::kExclusive,
                            platform::LockWait::kFailImmediately);
    if (locked.ok()) return true;
    // Only another station's hold is worth waiting for.
    refused_otherwise = locked.error() != platform::dos::kLockViolation;
    return refused_otherwise;
  });
  if (refused_otherwise) return Entry::kUnguarded;
  if (!inside) return Entry::kTimedOut;
  file_ = std::move(file.value());
  return Entry::kHeld;
}

void LoginGate::Leave() {
  if (!file_) return;
  (void)file_->Unlock(platform::locks::kLoginSerialByte, 1);  // closing the file frees it in any case
  file_.reset();
}

}  // namespace skelbo2::app
