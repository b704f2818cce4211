/*
 * Reads and writes the bytes of a DBF table: the 32-byte file header, the 32-byte field
 * descriptors and each field's value inside a record. ParseDbfHeader and DescriptorSlots come
 * first, then ParseDbfFields over the bytes from offset 32, then DbfHeaderLengthSound with the
 * field count it found. ParseDbfFields assigns each field's offset and length, and DecodeField,
 * EncodeField and BlankRecord rely on them. EncodeNewDbf builds a fresh header from
 * FieldDescriptor and EncodeDbfHeaderUpdate. No state is shared; every function works only on its
 * arguments.
 */
#include "tables/dbf_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/date_format.h"
#include "core/number_format.h"
#include "platform/cp852.h"
#include "platform/name_mapping.h"
#include "tables/bytes.h"

namespace skelbo2::tables {
namespace {

// A record longer than this is not a table but a damaged header.
constexpr uint32_t kMaxRecordLength = 1u << 20;

// Types stored as ASCII characters, so their blank is spaces rather than zero bytes.
bool IsTextLike(char type) {
  return type == 'C' || type == 'N' || type == 'F' || type == 'L' || type == 'M';
}
// A 3-byte 'D' holds a binary day number; any other 'D' length was made 8 by ParseDbfFields and
// holds eight date characters.
bool IsBinaryDate(const DbfField& f) { return f.type == 'D' && f.length == 3; }

// Display width of a binary integer of n bytes: digits of its largest magnitude and a sign.
int IntegerWidth(uint32_t size) {
  // The width is the length of the most negative value: 1 byte gives -128 (4), 2 bytes -32768 (6),
  // 3 bytes -8388608 (8), 8 bytes 20. The default of 11 covers 4 bytes, -2147483648.
  switch (size) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 8;
    case 8: return 20;
    default: return 11;
  }
}

uint32_t IntegerSize(const DbfField& f) {
  if (f.type == '2') return 2;
  if (f.type == '4') return 4;
  return f.length;  // I: 1, 2, 3, 4 or 8 after the parse rules
}

// Little-endian two's complement of size bytes, 1 to 8. For size 2 the sign is bit 15; when it is
// set, the ones shifted in above bit 15 make the 64-bit result negative.
int64_t ReadSigned(const char* p, uint32_t size) {
  uint64_t u = 0;
  for (uint32_t i = 0; i < size; ++i) u |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  if (size < 8 && (u >> (8 * size - 1)) & 1) u |= ~uint64_t{0} << (8 * size);  // sign-extend
  return static_cast<int64_t>(u);
}

// Keeps only the low size bytes, so a value outside the range wraps; EncodeField checks the range
// before it calls this.
void WriteSigned(char* p, uint32_t size, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (uint32_t i = 0; i < size; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

double Pow10(uint32_t n) { return std::pow(10.0, static_cast<double>(n)); }

}  // namespace

std::optional<DbfHeader> ParseDbfHeader(std::string_view b) {
  if (b.size() < kDbfHeaderSize) return std::nullopt;
  DbfHeader h;
  h.version = static_cast<uint8_t>(b[0]);
  // Any other version byte means the buffer is not taken as a table at all.
  if (h.version != 0x03 && h.version != 0x30 && h.version != 0x83 && h.version != 0xF5) {
    return std::nullopt;
  }
  h.header_length = bytes::Le16(b.data() + dbf_header::kHeaderLength);
  h.flags = static_cast<uint8_t>(b[dbf_header::kFlags]);
  h.language_driver = static_cast<uint8_t>(b[dbf_header::kLanguageDriver]);
  // The memo flag counts only for version 0x30; versions 0x83 and 0xF5 have memo fields whatever
  // the flags byte holds.
  h.has_memo = h.version == 0x83 || h.version == 0xF5 || (h.version == 0x30 && (h.flags & dbf_header::kMemoFlag));
  return h;
}

std::string EncodeDbfHeaderUpdate(uint8_t version, DbfDate date, uint32_t record_count,
                                  uint16_t header_length, uint32_t record_length) {
  std::string head(dbf_header::kUpdatedPart, '\0');
  head[dbf_header::kVersion] = static_cast<char>(version);
  // The year byte is clamped: 2200 gives 300, stored as 255, and 1899 gives -1, stored as 0.
  head[dbf_header::kYear] = static_cast<char>(std::clamp(date.year - 1900, 0, 255));
  head[dbf_header::kYear + 1] = static_cast<char>(date.month);
  head[dbf_header::kYear + 2] = static_cast<char>(date.day);
  bytes::PutLe32(head.data() + dbf_header::kRecordCount, record_count);
  bytes::PutLe16(head.data() + dbf_header::kHeaderLength, header_length);
  // The field is 16 bits, so a longer record is stored as 0xFFFF. Readers recompute the length
  // from the fields.
  bytes::PutLe16(head.data() + dbf_header::kRecordLength,
                 static_cast<uint16_t>(std::min<uint32_t>(record_length, 0xFFFF)));
  return head;
}

std::string EncodeNewDbf(const std::vector<DbfField>& fields, uint32_t record_length, DbfDate date,
                         uint8_t language_driver) {
  // The header, the descriptors, the terminator and a zero byte; then the end-of-file byte.
  const auto header_length = static_cast<uint16_t>(kDbfHeaderSize + kDbfDescriptorSize * fields.size() + 2);
  // The update supplies the first 12 bytes with a record count of 0. The resize zero-fills the
  // header up to 32 bytes, so the flags byte is 0 and a new table is marked as having no memo
  // fields.
  std::string image = EncodeDbfHeaderUpdate(kPlainVersion, date, 0, header_length, record_length);
  image.resize(kDbfHeaderSize, '\0');
  image[dbf_header::kLanguageDriver] = static_cast<char>(language_driver);
  for (const auto& f : fields) image += FieldDescriptor(f);
  image += kDescriptorTerminator;
  image += '\0';
  image += kEndOfFileByte;
  return image;
}

size_t DescriptorSlots(const DbfHeader& header) {
  // Guards the unsigned subtraction below; a header length under 32 announces no descriptors.
  if (header.header_length < kDbfHeaderSize) return 0;
  return (header.header_length - kDbfHeaderSize) / kDbfDescriptorSize;
}

std::optional<std::vector<DbfField>> ParseDbfFields(std::string_view b, size_t slots) {
  std::vector<DbfField> fields;
  // Starts at 1 because byte 0 of every record is the deletion mark.
  uint32_t offset = 1;
  for (size_t i = 0; i < slots; ++i) {
    size_t at = i * kDbfDescriptorSize;
    // The terminator is looked for before the size check, so the area may end right at the
    // terminator without a full 32 bytes after it.
    if (at < b.size() && b[at] == kDescriptorTerminator) break;
    if (at + kDbfDescriptorSize > b.size()) return std::nullopt;
    const char* d = b.data() + at;
    DbfField f;
    // Stops at the first zero byte and reads at most bytes 0 to 9, so byte 10 is ignored even when
    // it is not zero.
    for (int k = 0; k < 10 && d[k] != '\0'; ++k) f.name.push_back(platform::AsciiUpper(d[k]));
    f.type = platform::AsciiUpper(d[11]);
    const auto len = static_cast<uint8_t>(d[16]);
    const auto dec = static_cast<uint8_t>(d[17]);
    switch (f.type) {
      // C lengths take bytes 16 and 17 together: 0x2C and 0x01 give 44 + 256 = 300.
      case 'C': f.length = len | (uint32_t{dec} << 8); break;
      case 'N':
      case 'F': f.length = len; f.decimals = dec; break;
      // Any 'D' length other than 3 is read as the 8-character date, whatever byte 16 says.
      case 'D': f.length = len == 3 ? 3 : 8; break;
      case 'L': f.length = 1; break;
      case 'M': f.length = len; break;
      case 'I':
        f.length = (len == 1 || len == 2 || len == 3 || len == 4 || len == 8) ? len : 4;
        f.decimals = dec;
        break;
      case '2': f.length = 2; break;
      case '4': f.length = 4; break;
      case '8':
      case 'B': f.length = 8; f.decimals = dec; break;
      default: return std::nullopt;
    }
    f.offset = offset;
    offset += f.length;
    // The running offset is the record length so far; past 1 MiB the descriptors are taken as
    // damage and the parse fails.
    if (offset > kMaxRecordLength) return std::nullopt;
    fields.push_back(std::move(f));
  }
  // A descriptor area that opens with the terminator yields no fields, and that too is a failure.
  if (fields.empty()) return std::nullopt;
  return fields;
}

bool DbfHeaderLengthSound(const DbfHeader& header, size_t field_count, std::string_view area,
                          uint64_t file_size) {
  if (header.header_length > file_size) return false;
  // The terminator's index in the area: with 2 fields it is area[64], file offset 96.
  const size_t terminator = kDbfDescriptorSize * field_count;  // within the area
  // The file offset 32 + terminator must be below the header length. With 2 fields a length of 98
  // is sound and 96 is not, since the terminator would then be record 1's first byte.
  return kDbfHeaderSize + terminator < header.header_length && terminator < area.size() &&
         area[terminator] == kDescriptorTerminator;
}

uint32_t RecordLength(const std::vector<DbfField>& fields) {
  uint32_t len = 1;
  for (const auto& f : fields) len += f.length;
  return len;
}

std::string MemoFileName(std::string_view table_name, uint8_t version) {
  std::string name(table_name);
  size_t dot = platform::ExtensionDot(name);
  if (dot != std::string::npos) name.resize(dot);
  name += (version == 0x30 || version == 0xF5) ? ".fpt" : ".dbt";
  return name;
}

std::string BlankRecord(const std::vector<DbfField>& fields, uint32_t record_length) {
  std::string rec(record_length, ' ');
  for (const auto& f : fields) {
    // Only binary types (I, 2, 4, 8, B and 3-byte D) are zeroed. An 8-byte D stays spaces, which
    // reads as an empty date.
    if (!IsTextLike(f.type) && !(f.type == 'D' && f.length == 8)) {
      std::memset(rec.data() + f.offset, 0, f.length);
    }
  }
  return rec;
}

core::Value DecodeField(const DbfField& f, std::string_view b) {
  // A short buffer decodes as the field's blank; BlankValue always passes exactly f.length bytes,
  // so this branch does not recurse again.
  if (b.size() < f.length) return BlankValue(f);
  switch (f.type) {
    case 'C':
    case 'M':  // the memo block reference as stored; the memo text is not read
      return core::Value(std::string(b.substr(0, f.length)));
    case 'N':
    case 'F':
      return core::Value::Num(core::ParseNumber(b.substr(0, f.length)), static_cast<int>(f.length),
                              static_cast<int>(f.decimals));
    case 'D': {
      if (!IsBinaryDate(f)) return core::Value(core::DateFromDtos(b.substr(0, 8)));
      // The mask keeps the 24 bits unsigned, so the sign extension of ReadSigned does not carry
      // into the day number.
      auto jd = static_cast<int32_t>(ReadSigned(b.data(), 3) & 0xFFFFFF);
      return core::Value(jd == 0 ? core::Date() : core::Date::FromDayNumber(jd));
    }
    case 'L': {
      char c = b[0];
      // Any byte other than T, t, Y or y, a space included, reads as false.
      return core::Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'I':
    case '2':
    case '4': {
      uint32_t size = IntegerSize(f);
      double v = static_cast<double>(ReadSigned(b.data(), size));
      if (f.decimals > 0) v /= Pow10(f.decimals);
      // Decimals add their digits and a point: a 2-byte field with 2 decimals shows width 6 + 2 +
      // 1 = 9.
      int width = IntegerWidth(size) + (f.decimals > 0 ? static_cast<int>(f.decimals) + 1 : 0);
      return core::Value::Num(v, width, static_cast<int>(f.decimals));
    }
    case '8':
    case 'B': {
      uint64_t bits = bytes::Le64(b.data());
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return core::Value::Num(v, 20, static_cast<int>(f.decimals));
    }
    default:
      break;
  }
  return core::Value();
}

core::Value BlankValue(const DbfField& f) {
  // Builds a one-field record whose field sits at offset 1 and decodes it. The blank value is
  // therefore the decode of the blank bytes: 0 for binary integers, an empty date for 8-byte
  // dates.
  std::string blank = BlankRecord({DbfField{f.name, f.type, f.length, f.decimals, 1}}, f.length + 1);
  return DecodeField(f, std::string_view(blank).substr(1));
}

EncodeStatus EncodeField(const DbfField& f, const core::Value& v, char* out) {
  switch (f.type) {
    case 'C':
    case 'M': {
      if (!v.is_text()) return EncodeStatus::kWrongType;
      const std::string& s = v.text();
      // Longer text is cut at the field length, and shorter text is padded with spaces.
      size_t n = std::min<size_t>(s.size(), f.length);
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', f.length - n);
      return EncodeStatus::kOk;
    }
    case 'N':
    case 'F': {
      if (!v.is_number()) return EncodeStatus::kWrongType;
      std::string s;
      if (std::isfinite(v.number())) {
        s = core::FormatNumber(v.number(), static_cast<int>(f.length), static_cast<int>(f.decimals));
      }
      // The formatted text must fill the field exactly and hold no asterisk. A non-finite number
      // leaves s empty and fails this test too, so the field is filled with asterisks.
      if (s.size() != f.length || s.find('*') != std::string::npos) {
        std::memset(out, '*', f.length);
        return EncodeStatus::kTooWide;
      }
      std::memcpy(out, s.data(), f.length);
      return EncodeStatus::kOk;
    }
    case 'D': {
      if (!v.is_date()) return EncodeStatus::kWrongType;
      if (IsBinaryDate(f)) {
        WriteSigned(out, 3, v.date().empty() ? 0 : v.date().day_number());
      } else {
        std::memcpy(out, core::DateToDtos(v.date()).data(), 8);
      }
      return EncodeStatus::kOk;
    }
    case 'L':
      if (!v.is_logical()) return EncodeStatus::kWrongType;
      out[0] = v.logical() ? 'T' : 'F';
      return EncodeStatus::kOk;
    case 'I':
    case '2':
    case '4': {
      if (!v.is_number()) return EncodeStatus::kWrongType;
      uint32_t size = IntegerSize(f);
      // The value is scaled by its decimals and rounded half up. 1.005 with 2 decimals becomes
      // 100.5 before rounding, then 101, subject to how the double holds 1.005.
      double scaled = core::RoundHalfUp(v.number() * Pow10(f.decimals), 0);
      // The signed range is -2^(8*size-1) up to but not including 2^(8*size-1). For size 2 that is
      // -32768 to 32767, so 40000 returns kTooWide and out keeps its bytes.
      double limit = std::ldexp(1.0, static_cast<int>(8 * size - 1));
      if (!std::isfinite(scaled) || scaled < -limit || scaled >= limit) return EncodeStatus::kTooWide;
      WriteSigned(out, size, static_cast<int64_t>(scaled));
      return EncodeStatus::kOk;
    }
    case '8':
    case 'B': {
      if (!v.is_number()) return EncodeStatus::kWrongType;
      double d = v.number();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      bytes::PutLe64(out, bits);
      return EncodeStatus::kOk;
    }
    default:
      break;
  }
  return EncodeStatus::kWrongType;
}

std::string FieldDescriptor(const DbfField& f) {
  std::string d(kDbfDescriptorSize, '\0');
  std::memcpy(d.data(), f.name.data(), std::min<size_t>(f.name.size(), 10));
  d[11] = f.type;
  // Byte 17 holds decimals except for C, where it holds the high byte of the length: 300 is
  // written as 0x2C then 0x01.
  d[16] = static_cast<char>(f.length & 0xFF);
  d[17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) & 0xFF : f.decimals);
  return d;
}

}  // namespace skelbo2::tables
