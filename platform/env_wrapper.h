// Forwarding bases for environments and files that change a few calls of
// another one (tests that count calls, fail chosen writes, slow an open down,
// fix the clock). Every call goes to the target unchanged unless a derived
// class overrides it, so a new Env call needs adding here only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace skelbo2::platform {

class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  Env& target() { return target_; }

  std::string MapName(std::string_view name) override { return target_.MapName(name); }
  Result<std::unique_ptr<File>> Open(std::string_view name, const OpenOptions& opts) override {
    return target_.Open(name, opts);
  }
  Status Delete(std::string_view name) override { return target_.Delete(name); }
  Status Rename(std::string_view from, std::string_view to) override { return target_.Rename(from, to); }
  Status SyncFolder(std::string_view folder) override { return target_.SyncFolder(folder); }
  Status MakeDir(std::string_view name) override { return target_.MakeDir(name); }
  bool FileExists(std::string_view name) override { return target_.FileExists(name); }
  std::vector<std::string> ListFiles(std::string_view pattern) override { return target_.ListFiles(pattern); }
  LocalTime Now() override { return target_.Now(); }
  int64_t MonotonicNanos() override { return target_.MonotonicNanos(); }
  std::optional<std::string> GetEnv(std::string_view name) override { return target_.GetEnv(name); }
  Result<int> Run(std::string_view program, const std::vector<std::string>& args) override {
    return target_.Run(program, args);
  }

 private:
  Env& target_;
};

// Owns the file it forwards to.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}
  File& target() { return *target_; }

  Result<size_t> ReadAt(uint64_t offset, std::span<char> buf) override { return target_->ReadAt(offset, buf); }
  Status WriteAt(uint64_t offset, std::string_view data) override {
    return target_->WriteAt(offset, data);
  }
  Result<uint64_t> Size() override { return target_->Size(); }
  Status Truncate(uint64_t size) override { return target_->Truncate(size); }
  Status Sync() override { return target_->Sync(); }
  Status Lock(uint64_t offset, uint64_t length, LockKind kind, LockWait wait) override {
    return target_->Lock(offset, length, kind, wait);
  }
  Status Unlock(uint64_t offset, uint64_t length) override { return target_->Unlock(offset, length); }
  Status Rename(std::string_view to) override { return target_->Rename(to); }

 private:
  std::unique_ptr<File> target_;
};

}  // namespace skelbo2::platform
