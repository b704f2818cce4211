// On Windows the system's error codes are already the DOS numbers the program
// shows (2 file not found, 5 access denied, 32 sharing violation, 33 lock
// violation, ...): they pass unchanged. Only the few codes that Win32 added
// later for a condition DOS already had a number for are folded into it.
#include <windows.h>

#include "platform/dos_error.h"
#include "platform/result.h"

namespace skelbo2::platform {

int DosErrorFromOsError(int err, OsCall /*call*/) {
  switch (err) {
    case ERROR_ALREADY_EXISTS: return dos::kFileExists;   // 183: CreateDirectory's "exists"
    case ERROR_HANDLE_DISK_FULL: return dos::kDiskFull;   // 39: the disk is full
    default: return err;
  }
}

Status LastOsError(OsCall call) {
  const DWORD err = ::GetLastError();
  return Status::Error(DosErrorFromOsError(err == 0 ? ERROR_GEN_FAILURE : static_cast<int>(err), call));
}

}  // namespace skelbo2::platform
