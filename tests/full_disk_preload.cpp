// A folder on a full disk for the real program, without mounting anything:
// loaded into skelbo2 with LD_PRELOAD by the end-to-end tests only.
//
// FULL_DISK_DIR names a host folder (absolute path) and FULL_DISK_AT a byte
// count: no file in that folder grows past that byte. A positioned write
// (the only kind the program's files use) that crosses it writes what fits
// and returns the short count; one at or beyond it fails with ENOSPC, as on a
// full disk. Without both variables every write passes unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

// The byte limit for writes to fd, or -1 when fd is not in the full folder.
long long LimitFor(int fd) {
  const char* dir = getenv("FULL_DISK_DIR");
  const char* at = getenv("FULL_DISK_AT");
  if (!dir || !at || !*dir) return -1;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return -1;
  path[n] = '\0';
  size_t len = strlen(dir);
  if (strncmp(path, dir, len) != 0 || path[len] != '/') return -1;
  return atoll(at);
}

ssize_t LimitedWrite(const char* real_name, int fd, const void* buf, size_t count, off_t offset) {
  auto real = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, real_name));
  long long limit = LimitFor(fd);
  if (limit >= 0 && count > 0) {
    if (offset >= limit) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<long long>(offset) + static_cast<long long>(count) > limit)
      count = static_cast<size_t>(limit - offset);
  }
  return real(fd, buf, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  return LimitedWrite("pwrite", fd, buf, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  return LimitedWrite("pwrite64", fd, buf, count, offset);
}
