// Little-endian integers inside byte buffers, as both file formats store them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace skelbo2::tables::bytes {

// Byte 0 is the low byte, so the bytes 0x34 0x12 give 0x1234; reading through unsigned char keeps
// bytes above 0x7F from sign-extending into the high bits.
inline uint16_t Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}
// Two 32-bit halves, with the half at p as the low half.
inline uint64_t Le64(const char* p) {
  return uint64_t{Le32(p)} | (uint64_t{Le32(p + 4)} << 32);
}
// Writes the low byte first, the inverse of Le16; p needs two writable bytes.
inline void PutLe16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
inline void PutLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLe64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace skelbo2::tables::bytes
