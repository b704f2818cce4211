#include "app/login_gate.h"

#include "platform/lock_offsets.h"

namespace skelbo2::app {

bool LoginGate::Enter(platform::Env& env, std::string_view table_file) {
  Leave();
  platform::OpenOptions opts;
  opts.access = platform::Access::kReadWrite;  // a write lock needs a writable descriptor
  opts.share = platform::Share::kLockOnly;
  opts.disposition = platform::Disposition::kOpenExisting;
  auto file = env.Open(table_file, opts);
  if (!file.ok()) return false;
  auto locked = (*file)->Lock(platform::locks::kLoginSerialByte, 1, platform::LockKind::kExclusive,
                              platform::LockWait::kWait);
  if (!locked.ok()) return false;
  file_ = std::move(file.value());
  return true;
}

void LoginGate::Leave() {
  if (!file_) return;
  (void)file_->Unlock(platform::locks::kLoginSerialByte, 1);
  file_.reset();
}

}  // namespace skelbo2::app
