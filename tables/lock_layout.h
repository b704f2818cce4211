// Which lock positions a work area uses on its table file.
//
// A table uses the default layout unless an index opened for its work area
// carries the extended-lock flag. The positions themselves live in
// platform/lock_offsets.h; this only groups them per layout.
#pragma once

#include <cstdint>

#include "platform/lock_offsets.h"

namespace skelbo2::tables {

struct LockLayout {
  uint64_t record_base;       // record n: 1 byte at record_base + n
  uint64_t file_lock_start;   // whole-file lock
  uint64_t file_lock_length;
  uint64_t append_byte;       // header-and-append lock, taken waiting

  uint64_t RecordByte(uint32_t recno) const { return record_base + recno; }

  static constexpr LockLayout Default() {
    namespace l = platform::locks;
    return {l::kDefaultRecordBase, l::kDefaultFileLockStart, l::kDefaultFileLockLength,
            l::kDefaultBase};
  }
  static constexpr LockLayout Extended() {
    namespace l = platform::locks;
    return {l::kExtendedRecordBase, l::kExtendedFileLockStart, l::kExtendedFileLockLength,
            l::kExtendedBase};
  }
  friend bool operator==(const LockLayout&, const LockLayout&) = default;
};

}  // namespace skelbo2::tables
