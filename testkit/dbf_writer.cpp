/*
 * Lays out DBF tables in memory. DbfBytes checks every field, writes the header and descriptors,
 * then appends each row through DbfFieldBytes, and WriteDbf saves the result through
 * WriteFileBytes. The offset helpers compute the same layout for tests that read or patch the
 * bytes, so they must stay in step with DbfBytes.
 */
#include "testkit/dbf_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "testkit/le_bytes.h"
#include "testkit/temp_folder.h"

namespace skelbo2::testkit {
namespace {

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

void CheckField(const DbfField& f) {
  if (f.name.empty()) throw std::invalid_argument("DBF field without a name");
  // A character field may reach 65535 because its length takes two descriptor bytes; the other
  // types have one byte.
  const int max_len = f.type == 'C' ? 65535 : 255;
  if (f.length < 1 || f.length > max_len)
    throw std::invalid_argument("DBF field " + f.name + ": length out of range");
  if (f.decimals < 0 || f.decimals > 255)
    throw std::invalid_argument("DBF field " + f.name + ": decimals out of range");
  switch (f.type) {
    case 'C': case 'N': case 'F': case 'D': case 'L':
    case 'M': case 'I': case 'B': case '8': case '2': case '4':
      break;
    default:
      throw std::invalid_argument("DBF field " + f.name + ": unknown type letter");
  }
}

}  // namespace

uint32_t DbfHeaderLength(size_t field_count) {
  // 32 header bytes, 32 bytes per field, and the 0x0D 0x00 pair: two fields give 98.
  return static_cast<uint32_t>(32 * field_count + 34);
}

uint32_t DbfRecordLength(const std::vector<DbfField>& fields) {
  uint32_t len = 1;
  for (const auto& f : fields) len += static_cast<uint32_t>(f.length);
  return len;
}

uint64_t DbfRecordOffset(const std::vector<DbfField>& fields, uint32_t n) {
  // Record 1 starts right after the header. With fields C3 and N5.2, record 2 is at 98 + 9 = 107.
  if (n == 0) throw std::invalid_argument("record numbers start at 1");
  return DbfHeaderLength(fields.size()) +
         static_cast<uint64_t>(n - 1) * DbfRecordLength(fields);
}

uint32_t DbfFieldOffset(const std::vector<DbfField>& fields, std::string_view name) {
  const std::string wanted = Upper(name);
  // Counting starts at 1 because byte 0 is the deletion mark; in that same table ILE is at 1 + 3 =
  // 4.
  uint32_t at = 1;
  for (const auto& f : fields) {
    if (Upper(f.name) == wanted) return at;
    at += static_cast<uint32_t>(f.length);
  }
  throw std::invalid_argument("no DBF field " + std::string(name));
}

std::string DbfFieldBytes(const DbfField& f, std::string_view value) {
  const size_t len = static_cast<size_t>(f.length);
  switch (f.type) {
    case 'N': case 'F': case 'M': {
      // Values are right-aligned, so "-1.25" in width 6 becomes " -1.25". A text as long as the
      // field or longer keeps its first length bytes.
      if (value.size() >= len) return std::string(value.substr(0, len));
      return std::string(len - value.size(), ' ') + std::string(value);
    }
    case 'I': case 'B': case '8': case '2': case '4': {
      std::string r(value.substr(0, std::min(len, value.size())));
      r.resize(len, '\0');
      return r;
    }
    default: {  // C D L: left-aligned, blank-padded
      std::string r(value.substr(0, std::min(len, value.size())));
      r.resize(len, ' ');
      return r;
    }
  }
}

std::string DbfBytes(const std::vector<DbfField>& fields, const std::vector<DbfRow>& rows,
                     const DbfOptions& opt) {
  if (fields.empty()) throw std::invalid_argument("a DBF table needs at least one field");
  for (const auto& f : fields) CheckField(f);
  const uint32_t header_len = DbfHeaderLength(fields.size());
  const uint32_t record_len = DbfRecordLength(fields);
  // Both lengths are stored as 16-bit numbers in the header.
  if (header_len > 0xFFFF || record_len > 0xFFFF)
    throw std::invalid_argument("DBF header or record too long");

  std::string out(header_len, '\0');
  out[0] = static_cast<char>(opt.version);
  // One byte holds the years since 1900: 2026 gives 126.
  out[1] = static_cast<char>((opt.year - 1900) & 0xFF);
  out[2] = static_cast<char>(opt.month);
  out[3] = static_cast<char>(opt.day);
  // header_record_count lets a test write a count that differs from the number of rows given.
  PutU32(out, 4, opt.header_record_count.value_or(static_cast<uint32_t>(rows.size())));
  PutU16(out, 8, header_len);
  PutU16(out, 10, record_len);
  out[28] = static_cast<char>(opt.flags);
  out[29] = static_cast<char>(opt.language_driver);

  size_t at = 32;
  for (const auto& f : fields) {
    // Keeping at most ten characters leaves the eleventh name byte of the descriptor zero.
    const std::string name = f.name.substr(0, 10);  // as given: tests may want lower case
    std::copy(name.begin(), name.end(), out.begin() + at);
    out[at + 11] = f.type;
    out[at + 16] = static_cast<char>(f.length & 0xFF);
    // For a C field this byte holds the high byte of the length instead of decimals, so 300 is
    // written as 0x2C, 0x01.
    out[at + 17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) & 0xFF : f.decimals);
    at += 32;
  }
  out[at] = 0x0D;  // terminator; the zero byte after it is already there

  out.reserve(out.size() + rows.size() * record_len + 1);
  for (const auto& row : rows) {
    if (row.values.size() > fields.size())
      throw std::invalid_argument("DBF row has more values than the table has fields");
    // A row with fewer values than fields gets the rest from an empty text, padded with blanks or
    // zero bytes.
    out += row.deleted ? '*' : ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      out += DbfFieldBytes(fields[i], i < row.values.size() ? row.values[i] : std::string());
    }
  }
  if (opt.eof_marker) out += '\x1A';
  return out;
}

void WriteDbf(const std::string& host_path, const std::vector<DbfField>& fields,
              const std::vector<DbfRow>& rows, const DbfOptions& opt) {
  WriteFileBytes(host_path, DbfBytes(fields, rows, opt));
}

}  // namespace skelbo2::testkit
