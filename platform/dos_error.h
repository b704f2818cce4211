// The one place where a native OS error becomes the DOS error number the
// program shows (see result.h for the numbers).
#pragma once

namespace skelbo2::platform {

// errno value -> DOS error number: ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4,
// EACCES/EPERM/EISDIR/EROFS 5, EAGAIN/EWOULDBLOCK (a refused share lock) 32,
// EEXIST 80, ENOSPC/EDQUOT 112, anything else the general failure code.
int DosErrorFromErrno(int err);

}  // namespace skelbo2::platform
