// Every byte-range lock position skelbo2 uses, in one place.
//
// The suite's programs coordinate through byte-range locks placed far beyond
// any data of the table and index files, so that they never cover real bytes.
// Every position here is a protocol with programs running on other
// workstations at the same time: none of them may ever change.
//
// Tables (record, whole-file, header-and-append locks) come in two layouts.
// The default layout lives just above 10^9; the extended one, which a table
// uses when its index header carries the extended-lock flag, just above 4*10^9.
// Index files are read under a shared "read lock" that writers take
// exclusively: one byte in the default layout; in the extended layout one byte
// drawn at random from 65536, so that readers rarely touch the same byte while
// a writer locks all 65537 bytes at once.
//
// On Linux the locks are open-file-description locks (F_OFD_SETLK/SETLKW).
// They belong to one open file, like a Windows handle's locks, and survive the
// closing of other descriptors of the same file, which classic POSIX record
// locks do not. Windows' share modes have no Linux counterpart, so every open
// that takes part in sharing also locks one reserved byte at 2^62: a shared
// open holds a read lock on it, an exclusive open a write lock, both taken
// without waiting, a refusal being a sharing violation. Log-in among our own
// stations is serialized by a waiting write lock on the next byte (2^62 + 1) of
// firma.dbf, held by a separate descriptor that takes no part in sharing
// (Share::kLockOnly; on Windows the file's stream ":skelbo2.locks", since there
// every open with data access counts against sole use).
// Every instance of the port on any machine speaks this protocol: the reserved
// bytes never move.
#pragma once

#include <cstdint>

namespace skelbo2::platform::locks {

// --- Share-mode emulation and log-in serialization (ours) ---------------------
inline constexpr uint64_t kShareModeByte = uint64_t{1} << 62;       // 4611686018427387904
inline constexpr uint64_t kLoginSerialByte = kShareModeByte + 1;    // on firma.dbf only

// --- Tables, default layout ----------------------------------------------------
inline constexpr uint64_t kDefaultBase = 1000000000;                // header-and-append lock byte
inline constexpr uint64_t kDefaultRecordBase = kDefaultBase;        // record n: byte base + n
inline constexpr uint64_t kDefaultFileLockStart = 1000000001;
inline constexpr uint64_t kDefaultFileLockLength = 1000000000;      // bytes 1000000001..2000000000

// --- Tables, extended layout ---------------------------------------------------
inline constexpr uint64_t kExtendedBase = 4000000000;
inline constexpr uint64_t kExtendedRecordBase = kExtendedBase;
inline constexpr uint64_t kExtendedFileLockStart = 4000000001;
inline constexpr uint64_t kExtendedFileLockLength = 294967295;      // bytes 4000000001..4294967295

// --- Index read lock -------------------------------------------------------------
inline constexpr uint64_t kIndexDefaultLockByte = 1000000000;       // shared by readers
inline constexpr uint64_t kIndexExtendedLockStart = 4294901759;     // readers: start + r, r in 1..65536
inline constexpr uint64_t kIndexExtendedLockLength = 65537;         // writers lock all of them
inline constexpr uint32_t kIndexExtendedReaderSlots = 65536;

}  // namespace skelbo2::platform::locks
