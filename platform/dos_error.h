// The one place where a native OS error becomes the DOS error number the
// program shows (see result.h for the numbers).
#pragma once

#include "platform/result.h"

namespace skelbo2::platform {

// What the failed call was doing: a refused lock means different things.
enum class OsCall {
  kFile,       // any other call
  kLock,       // a byte-range lock asked for by the program
  kShareMode,  // the share-mode lock taken when a file is opened with sharing
};

// The failed call's OS error -> DOS error number. Every OS error the
// platform reports goes through here, and only here.
//
// On Linux err is errno's value: ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4,
// EACCES/EPERM/EISDIR/EROFS 5, EAGAIN/EWOULDBLOCK (a refused share lock) 32,
// EBUSY/ETXTBSY (a file in use under another station's share mode, as an SMB
// mount reports it) 32, EEXIST 80, ENOSPC/EDQUOT/EFBIG 112, anything else the general failure code.
// A refused lock (EAGAIN, EACCES) is 33 for a byte-range lock and 32 for the
// share-mode lock; a share-mode write lock on a descriptor not open for
// writing (EBADF) is 5, access denied.
//
// On Windows err is the failed call's code (GetLastError(), mostly through
// LastOsError below), already a DOS number: it passes unchanged but for the
// few later codes of an old condition (183 "already exists" is 80, 39 "disk
// full" is 112).
int DosErrorFromOsError(int err, OsCall call = OsCall::kFile);

#ifdef _WIN32
// The failure of the Windows call that just failed: GetLastError()'s code
// through DosErrorFromOsError. A code of 0 is the general failure, so a failed
// call is never taken for a success.
Status LastOsError(OsCall call = OsCall::kFile);
#endif

}  // namespace skelbo2::platform
