// A Windows bitmap file for the page printer (the system's W32BITMAP).
//
// LoadFile accepts a file that starts with "BM" and whose 4-byte size field at
// offset 2 (little-endian) equals the file's size; the bytes are kept as they
// are. Decode() turns the common uncompressed forms into pixels for devices
// that draw them themselves:
//
//   offset  size  field (all little-endian)
//   0       2     "BM"
//   2       4     file size
//   10      4     offset of the pixel rows
//   14      4     header size (40 or more: BITMAPINFOHEADER and its successors)
//   18      4     width (pixels)
//   22      4     height (negative: rows top-down, else bottom-up)
//   28      2     bits per pixel: 1, 4, 8 (palette after the header), 24, 32
//   30      4     compression: 0 (none) or 3 (bit fields, 32 bits: read as BGRX)
//   46      4     colours used (0: 2^bits)
//
// Rows are padded to 4 bytes. Anything else (RLE, old OS/2 headers, sizes
// beyond the file) decodes to nothing and the picture is not drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::platform {

class Env;

// Pixels top-down, 0xAARRGGBB with A = 0xFF.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

class Bitmap {
 public:
  // Reads the file (a program name, mapped by env). True when it is a bitmap
  // by the test above.
  bool LoadFile(Env& env, std::string_view name);
  // The same test on bytes already read.
  bool LoadBytes(std::string bytes);

  bool loaded() const { return !bytes_.empty(); }
  const std::string& bytes() const { return bytes_; }
  std::optional<DecodedBitmap> Decode() const;

 private:
  std::string bytes_;
};

}  // namespace skelbo2::platform
