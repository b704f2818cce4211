// An Env that passes every call to another one and counts what the table
// engine asks of the operating system. Test and benchmark support only.
//
// Counts reads, writes, size queries, locks and unlocks over all files it
// opened; records each lock request (file name, offset, length, kind); can
// call a hook right after a lock is granted, so that a test can let a second
// process look at the lock while this one holds it; and can make chosen writes
// fail as on a full disk.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/env_wrapper.h"

namespace skelbo2::tables::testing {

struct CallCounts {
  uint64_t opens = 0, reads = 0, writes = 0, sizes = 0, locks = 0, unlocks = 0, syncs = 0, truncates = 0;
  uint64_t total() const { return opens + reads + writes + sizes + locks + unlocks + syncs + truncates; }
};

struct LockCall {
  std::string name;
  uint64_t offset;
  uint64_t length;
  platform::LockKind kind;
  platform::LockWait wait;
  bool granted;
};

class RecordingEnv : public platform::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;

  CallCounts counts;
  std::vector<LockCall> lock_calls;
  bool record_locks = true;
  std::function<void(const LockCall&)> after_lock;  // called for granted locks
  // When set and true for (file name, offset), that write fails as on a full disk.
  std::function<bool(const std::string&, uint64_t)> fail_write;
  // When set and true for a file's name, its syncs fail with an I/O error
  // (a share that cannot put the data on its disk).
  std::function<bool(const std::string&)> fail_sync;
  // The calls that put data on disk, in order: "sync <file>", "rename <from>
  // <to>", "sync folder <folder>" (the program's names).
  std::vector<std::string> disk_calls;

  platform::Status Rename(std::string_view from, std::string_view to) override {
    disk_calls.push_back("rename " + std::string(from) + " " + std::string(to));
    return EnvWrapper::Rename(from, to);
  }
  platform::Status SyncFolder(std::string_view folder) override {
    disk_calls.push_back("sync folder " + std::string(folder));
    return EnvWrapper::SyncFolder(folder);
  }

  platform::Result<std::unique_ptr<platform::File>> Open(std::string_view name,
                                                         const platform::OpenOptions& opts) override {
    ++counts.opens;
    auto r = EnvWrapper::Open(name, opts);
    if (!r.ok()) return r.status();
    return std::unique_ptr<platform::File>(new File(*this, std::string(name), std::move(r.value())));
  }

 private:
  class File : public platform::FileWrapper {
   public:
    File(RecordingEnv& env, std::string name, std::unique_ptr<platform::File> f)
        : FileWrapper(std::move(f)), env_(env), name_(std::move(name)) {}
    platform::Result<size_t> ReadAt(uint64_t o, std::span<char> b) override {
      ++env_.counts.reads;
      return FileWrapper::ReadAt(o, b);
    }
    platform::Status WriteAt(uint64_t o, std::string_view d) override {
      ++env_.counts.writes;
      if (env_.fail_write && env_.fail_write(name_, o)) return platform::Status::Error(platform::dos::kDiskFull);
      return FileWrapper::WriteAt(o, d);
    }
    platform::Result<uint64_t> Size() override {
      ++env_.counts.sizes;
      return FileWrapper::Size();
    }
    platform::Status Truncate(uint64_t s) override {
      ++env_.counts.truncates;
      return FileWrapper::Truncate(s);
    }
    platform::Status Sync() override {
      ++env_.counts.syncs;
      if (env_.fail_sync && env_.fail_sync(name_)) return platform::Status::Error(platform::dos::kGeneralFailure);
      env_.disk_calls.push_back("sync " + name_);
      return FileWrapper::Sync();
    }
    platform::Status Lock(uint64_t o, uint64_t l, platform::LockKind k, platform::LockWait w) override {
      ++env_.counts.locks;
      auto s = FileWrapper::Lock(o, l, k, w);
      LockCall call{name_, o, l, k, w, s.ok()};
      if (env_.record_locks) env_.lock_calls.push_back(call);
      if (s.ok() && env_.after_lock) env_.after_lock(call);
      return s;
    }
    platform::Status Unlock(uint64_t o, uint64_t l) override {
      ++env_.counts.unlocks;
      return FileWrapper::Unlock(o, l);
    }

   private:
    RecordingEnv& env_;
    std::string name_;
  };
};

}  // namespace skelbo2::tables::testing
