/*
 * Keeps a Windows bitmap file's bytes after a light check and decodes the uncompressed forms into
 * top-down 0xAARRGGBB pixels on request. LoadFile reads the whole file through Env and hands it to
 * LoadBytes, which does the check. Decode validates each header field against the kept bytes
 * before it reads any pixel row, so a loaded bitmap may still decode to nothing.
 */
#include "platform/page_bitmap.h"

#include <limits>
#include <memory>

#include "platform/env.h"

namespace skelbo2::platform {
namespace {

// Files above 64 MiB are refused before a buffer of their size is allocated.
constexpr size_t kMaxBitmapFile = 64u << 20;  // larger files are not pictures for a report
constexpr int64_t kMaxPixels = 64ll << 20;

// Reads four bytes at at as a little-endian value; the caller must have checked that at + 4 lies
// within b.
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

bool Bitmap::LoadBytes(std::string bytes) {
  // Cleared first so that a failed load leaves loaded() false.
  bytes_.clear();
  if (bytes.size() < 6 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  if (Le32(bytes, 2) != bytes.size()) return false;
  bytes_ = std::move(bytes);
  return true;
}

bool Bitmap::LoadFile(Env& env, std::string_view name) {
  bytes_.clear();
  OpenOptions opts;
  opts.access = Access::kRead;
  opts.share = Share::kShared;
  auto file = env.Open(name, opts);
  if (!file.ok()) return false;
  auto size = (*file)->Size();
  if (!size.ok() || *size > kMaxBitmapFile) return false;
  std::string bytes(static_cast<size_t>(*size), '\0');
  auto got = (*file)->ReadAt(0, bytes);
  if (!got.ok() || *got != bytes.size()) return false;
  return LoadBytes(std::move(bytes));
}

std::optional<DecodedBitmap> Bitmap::Decode() const {
  const std::string& b = bytes_;
  if (b.size() < 54) return std::nullopt;
  const uint32_t data_offset = Le32(b, 10);
  const uint32_t header_size = Le32(b, 14);
  // A header under 40 bytes is an older form not read here; the header must also fit in the file,
  // since the palette follows it.
  if (header_size < 40 || 14ull + header_size > b.size()) return std::nullopt;
  const int32_t width = static_cast<int32_t>(Le32(b, 18));
  const int32_t raw_height = static_cast<int32_t>(Le32(b, 22));
  const int bits = Le16(b, 28);
  const uint32_t compression = Le32(b, 30);
  uint32_t colours = Le32(b, 46);
  if (width <= 0 || raw_height == 0 || raw_height == std::numeric_limits<int32_t>::min()) return std::nullopt;
  const bool top_down = raw_height < 0;
  const int64_t height = top_down ? -static_cast<int64_t>(raw_height) : raw_height;
  // Multiplied in 64 bits, so 0x7FFFFFFF by 0x7FFFFFFF is refused here instead of overflowing.
  if (static_cast<int64_t>(width) * height > kMaxPixels) return std::nullopt;
  // Compression 3 is taken only at 32 bits; its masks are not read, and each pixel is read as
  // BGRX.
  if (!(compression == 0 || (compression == 3 && bits == 32))) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // A count of 0 or above 2^bits means the full 2^bits entries, e.g. 256 at 8 bits.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const uint64_t palette_at = 14ull + header_size;
    if (palette_at + 4ull * colours > b.size()) return std::nullopt;
    // Entries are BGRX, a little-endian word 0xXXRRGGBB, so replacing the top byte with 0xFF gives
    // opaque 0xFFRRGGBB.
    for (uint32_t i = 0; i < colours; ++i)
      palette.push_back(0xFF000000u | (Le32(b, palette_at + 4ull * i) & 0xFFFFFFu));
  }
  // Rows are padded to whole 32-bit words: 2 pixels at 24 bits are 48 bits, rounded up to 64, a
  // stride of 8 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  if (data_offset + stride * static_cast<uint64_t>(height) > b.size()) return std::nullopt;

  DecodedBitmap out;
  out.width = width;
  out.height = static_cast<int>(height);
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int64_t row = 0; row < height; ++row) {
    // A bottom-up file stores the picture's last row first, so output row 0 comes from file row
    // height - 1.
    const int64_t src_row = top_down ? row : height - 1 - row;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(b.data()) + data_offset + stride * src_row;
    uint32_t* dst = out.pixels.data() + row * width;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t px = 0;
      switch (bits) {
        case 1: case 4: case 8: {
          const int per_byte = 8 / bits;
          const uint8_t byte = src[x / per_byte];
          // Pixels are packed from the high bit down: at 1 bit, x = 0 shifts by 7 and x = 1 by 6;
          // at 4 bits, x = 1 shifts by 0.
          const int shift = 8 - bits * (x % per_byte + 1);
          const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
          // An index beyond a short palette becomes opaque black.
          px = index < palette.size() ? palette[index] : 0xFF000000u;
          break;
        }
        case 24:
          px = 0xFF000000u | src[3 * x] | src[3 * x + 1] << 8 | static_cast<uint32_t>(src[3 * x + 2]) << 16;
          break;
        default:
          px = 0xFF000000u | src[4 * x] | src[4 * x + 1] << 8 | static_cast<uint32_t>(src[4 * x + 2]) << 16;
          break;
      }
      dst[x] = px;
    }
  }
  return out;
}

}  // namespace skelbo2::platform
