// The one interface between skelbo2 and the operating system.
//
// Everything the program asks of the OS goes through Env: files with Windows
// sharing semantics, byte-range locks, the file-name mapping, directories,
// time, environment variables and running another program. One implementation
// file per OS (env_posix.cpp, env_win32.cpp) is chosen by the build; no other folder
// contains an #ifdef for the OS.
//
// Names given to Env are the program's own names: code page 852 bytes, maybe
// with a drive letter and backslashes, maybe with blanks around them and upper
// case letters ("C:\Program Files\DibalCOM\TX.TXT", " FIRMA.DBF "). Env maps
// them to the host's paths itself (see MapName); callers never build host paths.
//
// Sharing. A file opened with Share::kShared can be opened shared by any number
// of processes; Share::kExclusive refuses, and is refused by, every other open
// that takes part in sharing, with dos::kSharingViolation at once. See
// lock_offsets.h for how this is emulated on Linux.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace skelbo2::platform {

enum class Access { kRead, kReadWrite };

enum class Share {
  kShared,     // others may read and write (FILE_SHARE_READ | FILE_SHARE_WRITE)
  kExclusive,  // others may not open the file at all
  kNone,       // takes no part in the sharing protocol (plain private files)
  // Only for holding byte-range locks that our own stations agree on, beside
  // a file others open shared or for sole use: never refuses, is refused by,
  // or stands in the way of any other open of the file, sole use included.
  // On POSIX a plain open outside the protocol; on Windows, where every open
  // with data access counts against sole use, the file's own stream
  // ":skelbo2.locks" (NTFS keeps sharing per stream). Reads and writes are not
  // the file's data. The file must exist.
  kLockOnly,
};

enum class Disposition {
  kOpenExisting,  // fail with dos::kFileNotFound when missing
  kCreateAlways,  // create, or truncate an existing file to 0 bytes
  kOpenAlways,    // open, creating an empty file when missing
  // Create a file that was not there: any entry of the name (a file, a
  // folder, a link, even one pointing nowhere) fails with dos::kFileExists,
  // so nothing is ever written through a name someone else put there.
  kCreateNew,
};

enum class LockKind { kShared, kExclusive };
enum class LockWait { kFailImmediately, kWait };

// An open file. Locks belong to this object (like a Windows handle's locks):
// they are released when it is destroyed, and never by the closing of another
// descriptor of the same file.
class File {
 public:
  virtual ~File() = default;

  // Reads up to buf.size() bytes at offset; the count read (short at the end of file).
  virtual Result<size_t> ReadAt(uint64_t offset, std::span<char> buf) = 0;
  // Writes all of data at offset. A write that stops short (a full disk)
  // fails with the converted cause (dos::kDiskFull), whatever part of data
  // reached the file before; "Retry" means writing all of data again.
  virtual Status WriteAt(uint64_t offset, std::string_view data) = 0;
  virtual Result<uint64_t> Size() = 0;
  // Cuts (or extends with zeros) the file to size bytes.
  virtual Status Truncate(uint64_t size) = 0;
  // Asks the OS to put the file's data on disk.
  virtual Status Sync() = 0;

  // Byte-range lock of length bytes from offset (64-bit, any offset). A refusal
  // under kFailImmediately is dos::kLockViolation. Locking a range this file
  // already holds in the same or a stronger kind succeeds without a second
  // lock. A shared range asked for exclusively may be released and locked
  // again rather than converted in place (Windows converts nothing), so after
  // a refusal a caller must not count on still holding the shared lock. A
  // range of no bytes locks nothing.
  virtual Status Lock(uint64_t offset, uint64_t length, LockKind kind, LockWait wait) = 0;
  // Frees every range this file holds inside the given one (not only a range
  // locked exactly so); nothing held there is no error.
  virtual Status Unlock(uint64_t offset, uint64_t length) = 0;

  // Gives this open file the program name `to`, in the same folder, while it
  // stays open: from then on nobody opens it by its old name, and a file held
  // for sole use stays refused to every other open under the new one until it
  // closes, so no other station ever sees it under either name. A file of
  // the new name is replaced unless another process holds it open
  // (dos::kSharingViolation). Only for files created for sole use (Windows
  // renames an open file only through a handle made with that right).
  virtual Status Rename(std::string_view to) = 0;
};

// What a name opened to be created or written (kCreateAlways, kOpenAlways)
// may stand for.
enum class Target {
  // A file in a folder other stations' users can write to. A link at the
  // name (to a file, to a folder, or pointing nowhere) is replaced by a plain
  // file of our own: the link goes, what it points to is never written or
  // created. A name that is no plain file (a pipe, a device, a folder) is
  // refused with dos::kAccessDenied, at once, never waited on. Links on the
  // way to the name (a folder that is a link) are the administrator's set-up
  // and are followed.
  kPlainFile,
  // A device, or the file an administrator made stand for it (a printer
  // port): opened as named, links followed.
  kDevice,
};

struct OpenOptions {
  Access access = Access::kRead;
  Share share = Share::kShared;
  Disposition disposition = Disposition::kOpenExisting;
  Target target = Target::kPlainFile;
};

// Broken-down local time.
struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  int utc_offset_minutes = 0;  // local time minus UTC
};

class Env {
 public:
  virtual ~Env() = default;

  // The process-wide default implementation for this OS.
  static Env& Default();

  // --- Names -----------------------------------------------------------------
  // The host path for a program name: blanks trimmed, folded to lower case,
  // backslashes to '/', a drive "X:" to $SKELBO2_DRIVE_X (C: defaults to
  // ${WINEPREFIX:-$HOME/.wine}/drive_c), the code page 852 letters as UTF-8,
  // and each existing component found without regard to case (exact match
  // first; Polish letters and old names in raw 852 bytes included). Components
  // that do not exist keep their lower-case names, so files created through
  // the mapping are lower case (see name_mapping.h). On Windows the name
  // only loses its outer blanks.
  virtual std::string MapName(std::string_view name) = 0;

  // --- Files -----------------------------------------------------------------
  virtual Result<std::unique_ptr<File>> Open(std::string_view name, const OpenOptions& opts) = 0;
  // Deletes a file. A file another process holds open (in the sharing protocol)
  // is not deleted: dos::kSharingViolation, as on Windows. A link is deleted
  // itself, never what it points to.
  virtual Status Delete(std::string_view name) = 0;
  // Gives the file `from` the name `to` in one step, replacing a file of that
  // name: a reader of `to` sees the old file or the new one, never a mixture.
  // Both names in one folder. A `to` that another process holds open (in the
  // sharing protocol) is not replaced: dos::kSharingViolation, as on Windows.
  // A link named `to` is replaced itself, never followed. On Windows the
  // rename is written through to the disk before it returns; on POSIX the
  // folder's entry lasts through a power cut only after SyncFolder.
  virtual Status Rename(std::string_view from, std::string_view to) = 0;
  // Puts the folder's entries on disk (files made, renamed or deleted in it),
  // so that they survive a power cut. Nothing to do where Rename writes through.
  virtual Status SyncFolder(std::string_view folder) = 0;
  // Creates one directory level (dos::kFileExists when it exists).
  virtual Status MakeDir(std::string_view name) = 0;
  // True when name is an existing file (not a directory). A name ending in a
  // backslash is never a file. With "*" or "?" in the last component: true
  // when at least one file matches (case-insensitive).
  virtual bool FileExists(std::string_view name) = 0;
  // Every file (not directory) that matches a pattern with "*" and "?" in the
  // last component; the program's names (directory part as given, last
  // component as found on disk, in code page 852), sorted.
  virtual std::vector<std::string> ListFiles(std::string_view pattern) = 0;

  // --- Time ------------------------------------------------------------------
  virtual LocalTime Now() = 0;
  // Monotonic nanoseconds, for measuring; the program's own waits use the console clock.
  virtual int64_t MonotonicNanos() = 0;

  // --- Environment -------------------------------------------------------------
  virtual std::optional<std::string> GetEnv(std::string_view name) = 0;

  // --- Programs ----------------------------------------------------------------
  // Runs program (a program name, mapped like any other) with the arguments,
  // no shell, standard output discarded; waits for it. The exit status, or a
  // DOS error when it could not be started.
  virtual Result<int> Run(std::string_view program, const std::vector<std::string>& args) = 0;
};

}  // namespace skelbo2::platform
