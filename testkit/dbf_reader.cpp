/*
 * Parses a DBF file without using the writer. The 32-byte header gives the record count, header
 * length and record length. The field descriptors follow until the 0x0D terminator, and each
 * record is split by the field lengths into raw byte strings.
 */
#include "testkit/dbf_reader.h"
#include "testkit/temp_folder.h"

#include <stdexcept>

namespace skelbo2::testkit {
namespace {

uint32_t U16(const std::string& b, size_t at) {
  // Little-endian: the low byte comes first.
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

}  // namespace

DbfTable ReadDbf(const std::string& host_path) {
  const std::string b = ReadFileBytes(host_path);
  if (b.size() < 32) throw std::runtime_error("DBF header cut short: " + host_path);
  const uint32_t count = U32(b, 4);
  const uint32_t header_length = U16(b, 8);
  const uint32_t record_length = U16(b, 10);
  if (header_length > b.size()) throw std::runtime_error("DBF header longer than the file");
  DbfTable t;
  for (size_t at = 32; at + 32 <= header_length && b[at] != '\x0d'; at += 32) {
    DbfField f;
    f.name = b.substr(at, 11);
    // A name is cut at its first zero byte, or kept at 11 bytes if it has none.
    f.name.resize(f.name.find('\0') == std::string::npos ? 11 : f.name.find('\0'));
    f.type = b[at + 11];
    f.length = static_cast<uint8_t>(b[at + 16]);
    f.decimals = static_cast<uint8_t>(b[at + 17]);
    if (f.type == 'C') {  // long character fields keep the high byte of the length here
      // Example: a length byte of 0x2C and a decimals byte of 0x01 give 44 + 256 = 300.
      f.length += f.decimals * 256;
      f.decimals = 0;
    }
    t.fields.push_back(f);
  }
  for (uint32_t n = 0; n < count; ++n) {
    size_t at = header_length + size_t{n} * record_length;
    if (at + record_length > b.size()) throw std::runtime_error("DBF record cut short");
    DbfRow row;
    // Byte 0 of each record is the deletion mark, and the field bytes start after it.
    row.deleted = b[at] == '*';
    size_t off = at + 1;
    for (const DbfField& f : t.fields) {
      row.values.push_back(b.substr(off, static_cast<size_t>(f.length)));
      off += static_cast<size_t>(f.length);
    }
    t.rows.push_back(row);
  }
  return t;
}

}  // namespace skelbo2::testkit
