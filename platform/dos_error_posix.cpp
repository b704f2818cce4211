#include <cerrno>

#include "platform/dos_error.h"
#include "platform/result.h"

namespace skelbo2::platform {

int DosErrorFromOsError(int err, OsCall call) {
  if (call != OsCall::kFile && (err == EAGAIN || err == EACCES))
    return call == OsCall::kLock ? dos::kLockViolation : dos::kSharingViolation;
  if (call == OsCall::kShareMode && err == EBADF) return dos::kAccessDenied;
  switch (err) {
    case 0: return dos::kOk;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case EAGAIN:
    // A Windows station's refusing share mode reaches a station on an SMB
    // mount as EBUSY; deleting a file in use there can also give ETXTBSY.
    case EBUSY:
    case ETXTBSY: return dos::kSharingViolation;
    case EEXIST: return dos::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kDiskFull;
    default: return dos::kGeneralFailure;
  }
}

}  // namespace skelbo2::platform
