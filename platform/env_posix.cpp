// POSIX implementation of Env.
//
// Windows semantics that Linux lacks are emulated here and nowhere else:
// share modes through a lock on a reserved byte (see lock_offsets.h), the
// refusal to delete a file another process holds open, case-insensitive file
// names (name_mapping.h), which are UTF-8 on disk and code page 852 to the
// program, also when listed. Byte-range locks are open-file-description locks,
// which belong to one open file like a Windows handle's locks.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "platform/cp852.h"
#include "platform/dos_error.h"
#include "platform/env.h"
#include "platform/lock_offsets.h"
#include "platform/name_mapping.h"

extern char** environ;

namespace skelbo2::platform {
namespace {

// The failed call's errno, converted.
Status Errno(OsCall call = OsCall::kFile) { return Status::Error(DosErrorFromOsError(errno, call)); }

// One OFD lock request; EINTR while waiting is retried.
int OfdLock(int fd, short type, uint64_t offset, uint64_t length, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  int rc;
  do {
    rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR && wait);
  return rc;
}

bool HeldOpen(const std::string& path);

class PosixFile final : public File {
 public:
  // path: the host path it was opened by; map: the program's names to host paths.
  PosixFile(int fd, std::string path, std::function<std::string(std::string_view)> map)
      : fd_(fd), path_(std::move(path)), map_(std::move(map)) {}
  ~PosixFile() override { ::close(fd_); }

  Result<size_t> ReadAt(uint64_t offset, std::span<char> buf) override {
    size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno();
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  Status WriteAt(uint64_t offset, std::string_view data) override {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      // A write that stops short fails with the cause, whatever was written
      // before it: a full disk is a full disk for every caller.
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno();
      }
      if (n == 0) return Status::Error(DosErrorFromOsError(ENOSPC));  // no progress: no room
      done += static_cast<size_t>(n);
    }
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Errno();
    return static_cast<uint64_t>(st.st_size);
  }

  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Errno();
    return Status::Ok();
  }

  Status Sync() override {
    if (::fdatasync(fd_) != 0) return Errno();
    return Status::Ok();
  }

  // A POSIX lock of length 0 reaches to the end of every possible file,
  // share-mode byte included; a range of no bytes must lock and free nothing.
  Status Lock(uint64_t offset, uint64_t length, LockKind kind, LockWait wait) override {
    if (length == 0) return Status::Ok();
    short type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
    if (OfdLock(fd_, type, offset, length, wait == LockWait::kWait) != 0) return Errno(OsCall::kLock);
    return Status::Ok();
  }

  Status Unlock(uint64_t offset, uint64_t length) override {
    if (length == 0) return Status::Ok();
    if (OfdLock(fd_, F_UNLCK, offset, length, false) != 0) return Errno();
    return Status::Ok();
  }

  // The share-mode lock stays with the open file through the rename, so a
  // file held for sole use is refused to others under both names throughout.
  Status Rename(std::string_view to) override {
    const std::string target = map_(to);
    if (target.empty()) return Status::Error(dos::kFileNotFound);
    // Only the file this handle holds is renamed, never whatever has come to
    // stand at its old name since.
    struct stat mine, there;
    if (::fstat(fd_, &mine) != 0) return Errno();
    if (::lstat(path_.c_str(), &there) != 0) return Errno();
    if (mine.st_dev != there.st_dev || mine.st_ino != there.st_ino) return Status::Error(dos::kFileNotFound);
    if (HeldOpen(target)) return Status::Error(dos::kSharingViolation);
    if (::rename(path_.c_str(), target.c_str()) != 0) return Errno();
    path_ = target;
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
  std::function<std::string(std::string_view)> map_;
};

// True when some process holds the file at path open in the sharing protocol
// (a lock on the share-mode byte), as Windows would refuse to delete or
// replace it.
// A link is never held open itself, and a name that is not a plain file
// (a pipe) must not keep the test waiting.
bool HeldOpen(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(locks::kShareModeByte);
  fl.l_len = 1;
  int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return rc == 0 && fl.l_type != F_UNLCK;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class PosixEnv final : public Env {
 public:
  std::string MapName(std::string_view name) override {
    return platform::MapName(name, [this](std::string_view v) { return GetEnv(v); });
  }

  Result<std::unique_ptr<File>> Open(std::string_view name, const OpenOptions& opts) override {
    std::string path = MapName(name);
    if (path.empty()) return Status::Error(dos::kFileNotFound);
    // A write lock needs a descriptor open for writing, so an exclusive open
    // always asks for write access; File never writes unless the caller does.
    bool want_write = opts.access == Access::kReadWrite || opts.share == Share::kExclusive ||
                      opts.disposition != Disposition::kOpenExisting;
    // Never waits at the open: a pipe planted at a name would otherwise hold
    // the program until somebody opened its other end.
    int flags = (want_write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    const bool creating = opts.disposition != Disposition::kOpenExisting;
    const bool plain_only = creating && opts.target == Target::kPlainFile;
    if (creating) flags |= O_CREAT;
    // O_EXCL fails on any entry of the name, a dangling link included.
    if (opts.disposition == Disposition::kCreateNew) flags |= O_EXCL | O_NOFOLLOW;
    if (plain_only) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == ELOOP && plain_only && opts.disposition != Disposition::kCreateNew) {
      // A link stands at the name: it is replaced by a file of our own. The
      // link itself goes (unlink never follows one); what it points to is
      // neither written nor created. Should another link appear meanwhile,
      // the exclusive create fails rather than follow it.
      if (IsLink(path) && ::unlink(path.c_str()) != 0 && errno != ENOENT) return Errno();
      fd = ::open(path.c_str(), flags | O_EXCL, 0666);
    }
    if (fd < 0 && errno == EACCES && want_write && opts.access == Access::kRead &&
        opts.disposition == Disposition::kOpenExisting) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // read-only file: exclusive read
    }
    if (fd < 0) return Errno();
    auto file = std::make_unique<PosixFile>(fd, path, [this](std::string_view n) { return MapName(n); });
    struct stat st;
    if (::fstat(fd, &st) != 0) return Errno();
    if (S_ISDIR(st.st_mode)) return Status::Error(dos::kAccessDenied);
    // A pipe, a device or a socket where a file of ours is to be written.
    if (plain_only && !S_ISREG(st.st_mode)) return Status::Error(dos::kAccessDenied);
    // Reads and writes wait as usual (a printer port that is slow to take data).
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return Errno();
    if (opts.share == Share::kShared || opts.share == Share::kExclusive) {
      bool exclusive = opts.share == Share::kExclusive;
      if (OfdLock(fd, exclusive ? F_WRLCK : F_RDLCK, locks::kShareModeByte, 1, false) != 0)
        return Errno(OsCall::kShareMode);
    }
    // Truncate only once the sharing check passed: a file another process has
    // open must not lose its contents to a refused create.
    // An empty file is not cut: ext4 takes a cut to 0 bytes for a file being
    // replaced and writes the whole new contents out at close, a wait of its
    // own on every report file.
    if (opts.disposition == Disposition::kCreateAlways && st.st_size > 0) {
      if (Status s = file->Truncate(0); !s) return s;
    }
    return std::unique_ptr<File>(std::move(file));
  }

  Status Delete(std::string_view name) override {
    std::string path = MapName(name);
    if (path.empty()) return Status::Error(dos::kFileNotFound);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Errno();
    if (S_ISDIR(st.st_mode)) return Status::Error(dos::kAccessDenied);
    // Held open by anybody in the sharing protocol: refuse, as Windows does.
    if (HeldOpen(path)) return Status::Error(dos::kSharingViolation);
    if (::unlink(path.c_str()) != 0) return Errno();
    return Status::Ok();
  }

  Status Rename(std::string_view from, std::string_view to) override {
    std::string source = MapName(from);
    std::string target = MapName(to);
    if (source.empty() || target.empty()) return Status::Error(dos::kFileNotFound);
    if (HeldOpen(target)) return Status::Error(dos::kSharingViolation);
    if (::rename(source.c_str(), target.c_str()) != 0) return Errno();
    return Status::Ok();
  }

  Status SyncFolder(std::string_view folder) override {
    std::string path = MapName(folder);
    if (path.empty()) return Status::Error(dos::kPathNotFound);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return Status::Error(DosErrorFromOsError(err));
    return Status::Ok();
  }

  Status MakeDir(std::string_view name) override {
    std::string path = MapName(name);
    if (path.empty()) return Status::Error(dos::kPathNotFound);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (::mkdir(path.c_str(), 0777) != 0) return Errno();
    return Status::Ok();
  }

  bool FileExists(std::string_view name) override {
    std::string_view trimmed = TrimBlanks(name);
    if (trimmed.empty() || trimmed.back() == '\\' || trimmed.back() == '/') return false;
    std::string path = MapName(name);
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.find_first_of("*?") != std::string::npos) return !ListFiles(name).empty();
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::vector<std::string> ListFiles(std::string_view pattern) override {
    std::string trimmed(TrimBlanks(pattern));
    std::string prefix = trimmed.substr(0, BaseNameStart(trimmed));
    // The pattern is matched in the program's code page against the names
    // as they read back in it, so "?" is one letter, a Polish one too.
    const std::string glob = trimmed.substr(prefix.size());
    std::string path = MapName(trimmed);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (struct dirent* e = ::readdir(d)) {
      const std::string name = NameFromHost(e->d_name);
      if (!MatchesNamePattern(glob, name)) continue;
      struct stat st;
      std::string full = (dir == "." ? std::string() : dir) + e->d_name;
      if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(prefix + name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }

  LocalTime Now() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    struct tm tm {};
    ::localtime_r(&secs, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    t.utc_offset_minutes = static_cast<int>(tm.tm_gmtoff / 60);
    return t;
  }

  int64_t MonotonicNanos() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }

  std::optional<std::string> GetEnv(std::string_view name) override {
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }

  Result<int> Run(std::string_view program, const std::vector<std::string>& args) override {
    std::string path = MapName(program);
    if (path.find('/') == std::string::npos) path = "./" + path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Errno();
    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    ::posix_spawn_file_actions_init(&fa);
    ::posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = ::posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return Status::Error(DosErrorFromOsError(rc));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return Errno();
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
};

}  // namespace

Env& Env::Default() {
  static PosixEnv env;
  return env;
}

}  // namespace skelbo2::platform
