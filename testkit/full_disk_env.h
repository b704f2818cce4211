// An Env on which one folder lies on a full disk: no file in it grows past a
// chosen byte. Test support only.
//
// Files whose program name begins with the folder prefix (case ignored, for
// example "DIBALRMS\\" or "C:\\Program Files\\DibalCOM\\") take writes up to
// `limit` bytes; a write that crosses it writes what fits and fails with
// dos::kDiskFull, a write at or beyond it fails at once, as a full disk does. Everything else passes to the wrapped Env unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp852.h"
#include "platform/env.h"
#include "platform/env_wrapper.h"

namespace skelbo2::testkit {

class FullDiskEnv : public platform::EnvWrapper {
 public:
  FullDiskEnv(platform::Env& base, std::string folder_prefix, uint64_t limit)
      : EnvWrapper(base), prefix_(platform::AsciiUpper(folder_prefix)), limit_(limit) {}

  platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                         const platform::OpenOptions& opts) override {
    auto r = target().Open(name, opts);
    if (!r.ok() || !platform::AsciiUpper(name).starts_with(prefix_)) return r;
    return std::unique_ptr<platform::File>(new File(std::move(r.value()), limit_));
  }

 private:
  class File : public platform::File {
   public:
    File(std::unique_ptr<platform::File> f, uint64_t limit) : f_(std::move(f)), limit_(limit) {}
    platform::Result<size_t> ReadAt(uint64_t o, std::span<char> b) override { return f_->ReadAt(o, b); }
    platform::Status WriteAt(uint64_t o, std::string_view d) override {
      if (o >= limit_ && !d.empty()) return platform::Status::Error(platform::dos::kDiskFull);
      if (o + d.size() <= limit_) return f_->WriteAt(o, d);
      // What fits reaches the disk, the write still fails: a real full disk.
      if (auto part = f_->WriteAt(o, d.substr(0, limit_ - o)); !part.ok()) return part;
      return platform::Status::Error(platform::dos::kDiskFull);
    }
    platform::Result<uint64_t> Size() override { return f_->Size(); }
    platform::Status Truncate(uint64_t s) override { return f_->Truncate(s); }
    platform::Status Sync() override { return f_->Sync(); }
    platform::Status Lock(uint64_t o, uint64_t l, platform::LockKind k, platform::LockWait w) override {
      return f_->Lock(o, l, k, w);
    }
    platform::Status Unlock(uint64_t o, uint64_t l) override { return f_->Unlock(o, l); }
    platform::Status Rename(std::string_view to) override { return f_->Rename(to); }

   private:
    std::unique_ptr<platform::File> f_;
    uint64_t limit_;
  };

  std::string prefix_;
  uint64_t limit_;
};

}  // namespace skelbo2::testkit
