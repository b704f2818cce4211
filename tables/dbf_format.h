// The DBF file format: header, field descriptors and field values.
//
// Pure functions over bytes, no I/O: the table engine (table.h) reads the
// bytes and hands them here, and writes what the encoders here give. Every
// parse checks its input against the end of the buffer; a header that does
// not parse is a corrupt table.
//
// File header, the first 32 bytes (little-endian numbers):
//   0   1  version: 0x03, 0x30, 0x83, 0xF5 accepted. 0x83 and 0xF5, or 0x30
//          with flag bit 1, mean the table has memo fields.
//   1   3  date of the last update: year - 1900, month, day
//   4   4  record count as last written (informational: the count in use comes
//          from the file size)
//   8   2  header length: the file offset of record 1
//   10  2  record length (recomputed from the fields on reading)
//   28  1  flags: bit 0 structural index, bit 1 memo fields (version 0x30)
//   29  1  language driver (the code page mark: 0x64 for code page 852),
//          preserved, and carried into a copy
// Field descriptors, 32 bytes each, from offset 32; (header length - 32) / 32
// of them, cut at the first one that begins with 0x0D (the terminator), which
// lies inside the header as the header lies inside the file:
//   0  11  name, zero-terminated (byte 10 taken as 0), folded to upper case
//   11  1  type letter: C N F D L M I 2 4 8 B
//   16  1  length (C: bytes 16 and 17 form a 16-bit length)
//   17  1  decimals
// A record is the deletion mark ('*' deleted, ' ' live) followed by the
// fields without separators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace skelbo2::tables {

inline constexpr size_t kDbfHeaderSize = 32;
inline constexpr size_t kDbfDescriptorSize = 32;
inline constexpr char kDescriptorTerminator = 0x0D;
inline constexpr char kEndOfFileByte = 0x1A;
inline constexpr char kDeletedMark = '*';
inline constexpr char kLiveMark = ' ';

// Offsets in the 32-byte file header (the table above).
namespace dbf_header {
inline constexpr size_t kVersion = 0;
inline constexpr size_t kYear = 1;  // then month, day
inline constexpr size_t kRecordCount = 4;
inline constexpr size_t kHeaderLength = 8;
inline constexpr size_t kRecordLength = 10;
inline constexpr size_t kFlags = 28;
inline constexpr size_t kLanguageDriver = 29;
inline constexpr size_t kUpdatedPart = 12;  // version to record length: what an append rewrites
inline constexpr uint8_t kMemoFlag = 0x02;
}  // namespace dbf_header
inline constexpr uint8_t kPlainVersion = 0x03;  // a table without memo fields

struct DbfField {
  std::string name;   // upper case, at most 10 characters
  char type = 'C';    // one of C N F D L M I 2 4 8 B
  uint32_t length = 0;    // bytes in the record, after the per-type rules
  uint32_t decimals = 0;  // N, F, I, 8, B
  uint32_t offset = 0;    // within the record; 1 for the first field (after the mark)
};

// What the engine reads of a header; the other bytes are never rewritten.
struct DbfHeader {
  uint8_t version = kPlainVersion;
  uint16_t header_length = 0;
  uint8_t flags = 0;
  uint8_t language_driver = 0;
  bool has_memo = false;
};

// The date of the last update as the header stores it.
struct DbfDate {
  int year = 1900, month = 1, day = 1;
};

// Parses the 32-byte header. Empty when the buffer is short or the version
// byte is not one of the accepted ones.
std::optional<DbfHeader> ParseDbfHeader(std::string_view bytes);

// The first 12 header bytes as an append rewrites them: version, date of the
// update (year - 1900, kept within 0..255), record count, header length and
// record length (at most 0xFFFF).
std::string EncodeDbfHeaderUpdate(uint8_t version, DbfDate date, uint32_t record_count,
                                  uint16_t header_length, uint32_t record_length);

// The header of a new, empty table of these fields: the 32 bytes, the
// descriptors, the terminator, a zero byte and the end-of-file byte. The
// language driver byte says which code page the table's texts are in; a copy
// of a table passes its source's on.
std::string EncodeNewDbf(const std::vector<DbfField>& fields, uint32_t record_length, DbfDate date,
                         uint8_t language_driver);

// Number of descriptors the header length announces ((length - 32) / 32).
size_t DescriptorSlots(const DbfHeader& header);

// Parses the descriptor area (the bytes from offset 32). Empty when a
// descriptor is cut short, a type letter is not accepted, or there is no field.
// Field offsets and lengths follow the per-type rules.
std::optional<std::vector<DbfField>> ParseDbfFields(std::string_view bytes, size_t slots);

// Whether the header length fits the file and the descriptors before it. A
// wrong length reads every record from the wrong offset, or none at all,
// without any read failing: the table would look whole, or empty, while it
// is damaged. Sound when
//   - the file holds the whole header: file_size is at least the header
//     length (equal: a table without records);
//   - the terminator follows the field_count descriptors inside the header:
//     the byte at 32 + 32 * field_count is 0x0D and lies before the header
//     length. When ParseDbfFields met the terminator among the announced
//     slots this holds already; when it took every slot as a descriptor, the
//     header is too short for its descriptors unless the terminator stands
//     right after them.
// descriptor_area: the file's bytes from offset 32, as ParseDbfFields was
// given them and one byte more (the byte after the last announced slot).
bool DbfHeaderLengthSound(const DbfHeader& header, size_t field_count, std::string_view descriptor_area,
                          uint64_t file_size);

// 1 + the sum of the field lengths.
uint32_t RecordLength(const std::vector<DbfField>& fields);

// The memo file that goes with a table of this version: ".fpt" for 0x30 and
// 0xF5, ".dbt" otherwise. The name is the table's with its extension replaced.
std::string MemoFileName(std::string_view table_name, uint8_t version);

// A record of blanks: blanks for the text-like types, zero bytes for binary ones.
std::string BlankRecord(const std::vector<DbfField>& fields, uint32_t record_length);

// The value of a field from its bytes in the record (field.length bytes).
core::Value DecodeField(const DbfField& field, std::string_view bytes);

// The value a field shows at the end position.
core::Value BlankValue(const DbfField& field);

enum class EncodeStatus { kOk, kWrongType, kTooWide };

// Stores value into out (field.length bytes). kWrongType leaves out
// untouched; kTooWide leaves asterisks for numeric fields (binary fields are
// left untouched).
EncodeStatus EncodeField(const DbfField& field, const core::Value& value, char* out);

// The 32-byte descriptor of a field in a newly created table.
std::string FieldDescriptor(const DbfField& field);

}  // namespace skelbo2::tables
