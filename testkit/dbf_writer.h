// Test-only writer of DBF tables, byte for byte as the suite's programs lay
// them out (the whole-file helpers are in testkit/temp_folder.h).
//
// Layout written:
//   header (32 bytes): version, last update (year - 1900, month, day), record
//   count (u32), header length (u16), record length (u16), 16 reserved zero
//   bytes, flags (byte 28), language driver (byte 29), 2 reserved zero bytes;
//   one 32-byte descriptor per field: name zero-padded to 11 bytes (at most
//   10 characters kept), type letter, 4 zero bytes, length, decimals (for a
//   character field longer than 255 the high byte of the 16-bit length),
//   14 zero bytes;
//   0x0D 0x00 (terminator and a zero byte), so the header length is
//   32 * fields + 34;
//   the records: deletion mark ("*" or blank) and the field bytes;
//   0x1A after the last record unless turned off.
//
// Numbers in the header are little-endian. Nothing here is used by the
// program itself; errors in the arguments throw std::invalid_argument and
// file errors std::runtime_error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::testkit {

// type: C N F D L; also M I B 8 2 4, whose bytes are written raw.
struct DbfField {
  std::string name;
  char type;
  int length;
  int decimals = 0;
};

// values are field texts, one per field (missing trailing values are blank):
//   C: padded right with blanks, or cut to the length;
//   N, F, M: right-aligned in the width (give "12.35"); a longer text keeps
//            its first length bytes;
//   D: "YYYYMMDD" (or blanks for the empty date);  L: "T" / "F";
//   I B 8 2 4: raw bytes, padded with zero bytes or cut.
struct DbfRow {
  std::vector<std::string> values;
  bool deleted = false;
};

struct DbfOptions {
  uint8_t version = 0x03;
  std::optional<uint32_t> header_record_count{};  // a wrong count in the header, for tests
  int year = 2026, month = 1, day = 1;          // date of last update
  bool eof_marker = true;                       // 0x1A after the last record
  uint8_t language_driver = 0;
  uint8_t flags = 0;                            // header byte 28
};

std::string DbfBytes(const std::vector<DbfField>&, const std::vector<DbfRow>&,
                     const DbfOptions& = {});
void WriteDbf(const std::string& host_path, const std::vector<DbfField>&,
              const std::vector<DbfRow>&, const DbfOptions& = {});

// 32 * fields + 34.
uint32_t DbfHeaderLength(size_t field_count);
// 1 (deletion mark) + the sum of the field lengths.
uint32_t DbfRecordLength(const std::vector<DbfField>&);
// File offset of record n (1-based).
uint64_t DbfRecordOffset(const std::vector<DbfField>&, uint32_t n);
// Offset of a field inside a record (the deletion mark is at 0); throws when
// the table has no field of that name (compared without case).
uint32_t DbfFieldOffset(const std::vector<DbfField>&, std::string_view name);
// The bytes a field value occupies, by the rules above.
std::string DbfFieldBytes(const DbfField&, std::string_view value);

}  // namespace skelbo2::testkit
