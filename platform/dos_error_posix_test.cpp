// Every errno the POSIX platform meets, and the DOS number the program shows
// for it: the callers decide on these numbers (32 starts the copy's wait and
// the fallback report names, 33 the lock retries).
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_error.h"

namespace skelbo2::platform {
namespace {

TEST(DosErrorFromOsErrorTest, EveryErrnoOfEveryCall) {
  struct Case {
    int err;
    OsCall call;
    int want;
  } cases[] = {
      {0, OsCall::kFile, dos::kOk},
      {ENOENT, OsCall::kFile, dos::kFileNotFound},
      {ENOTDIR, OsCall::kFile, dos::kPathNotFound},
      {ENAMETOOLONG, OsCall::kFile, dos::kPathNotFound},
      {ELOOP, OsCall::kFile, dos::kPathNotFound},
      {EMFILE, OsCall::kFile, dos::kTooManyOpenFiles},
      {ENFILE, OsCall::kFile, dos::kTooManyOpenFiles},
      {EACCES, OsCall::kFile, dos::kAccessDenied},
      {EPERM, OsCall::kFile, dos::kAccessDenied},
      {EISDIR, OsCall::kFile, dos::kAccessDenied},
      {EROFS, OsCall::kFile, dos::kAccessDenied},
      {EBADF, OsCall::kFile, dos::kInvalidHandle},
      {EAGAIN, OsCall::kFile, dos::kSharingViolation},
      {EWOULDBLOCK, OsCall::kFile, dos::kSharingViolation},
      // A Windows station's share mode as an SMB mount reports it; a delete of
      // a file in use there.
      {EBUSY, OsCall::kFile, dos::kSharingViolation},
      {ETXTBSY, OsCall::kFile, dos::kSharingViolation},
      {EBUSY, OsCall::kShareMode, dos::kSharingViolation},
      {EEXIST, OsCall::kFile, dos::kFileExists},
      {ENOSPC, OsCall::kFile, dos::kDiskFull},
      {EDQUOT, OsCall::kFile, dos::kDiskFull},
      {EFBIG, OsCall::kFile, dos::kDiskFull},
      {EIO, OsCall::kFile, dos::kGeneralFailure},
      {EINVAL, OsCall::kFile, dos::kGeneralFailure},
      // A refused lock: 33 for the program's byte-range locks, 32 for the
      // share-mode lock of an open.
      {EAGAIN, OsCall::kLock, dos::kLockViolation},
      {EACCES, OsCall::kLock, dos::kLockViolation},
      {EAGAIN, OsCall::kShareMode, dos::kSharingViolation},
      {EACCES, OsCall::kShareMode, dos::kSharingViolation},
      // A share-mode write lock on a descriptor open for reading only.
      {EBADF, OsCall::kShareMode, dos::kAccessDenied},
      {EBADF, OsCall::kLock, dos::kInvalidHandle},
      {ENOENT, OsCall::kLock, dos::kFileNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromOsError(c.err, c.call), c.want) << "errno " << c.err << ", call " << static_cast<int>(c.call);
}

}  // namespace
}  // namespace skelbo2::platform
