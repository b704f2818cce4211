// Little-endian numbers put into a byte buffer, as both file formats store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skelbo2::testkit {

inline void PutU16(std::string& out, size_t at, uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void PutU32(std::string& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace skelbo2::testkit
