/*
 * Builds bitmap files in memory with a 40-byte header and checks LoadBytes' size test and Decode's
 * pixels, row order and refusals.
 */
#include "platform/page_bitmap.h"

#include <gtest/gtest.h>

#include <string>

namespace skelbo2::platform {
namespace {

// Appends v as four little-endian bytes, the byte order every header field uses.
void Le32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bitmap file with the given header fields and pixel bytes; palette entries
// (BGRX) follow the 40-byte header.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, const std::string& palette, const std::string& pixels,
                uint32_t compression = 0) {
  std::string b = "BM";
  // Pixel rows start after the 14-byte file header, the 40-byte info header and the palette.
  const uint32_t data = 54 + static_cast<uint32_t>(palette.size());
  Le32(b, data + static_cast<uint32_t>(pixels.size()));
  Le32(b, 0);
  Le32(b, data);
  Le32(b, 40);
  Le32(b, static_cast<uint32_t>(width));
  Le32(b, static_cast<uint32_t>(height));
  // One colour plane, then the bits per pixel, each as two little-endian bytes.
  b += '\x01';
  b += '\x00';
  b += static_cast<char>(bits & 0xFF);
  b += static_cast<char>(bits >> 8);
  Le32(b, compression);
  Le32(b, static_cast<uint32_t>(pixels.size()));
  Le32(b, 0);
  Le32(b, 0);
  // Colours used is the palette's entry count, at four bytes per entry.
  Le32(b, static_cast<uint32_t>(palette.size() / 4));
  Le32(b, 0);
  return b + palette + pixels;
}

TEST(BitmapTest, LoadNeedsBmAndTheRightSizeField) {
  std::string good = Bmp(1, 1, 24, "", std::string("\x01\x02\x03\x00", 4));
  Bitmap b;
  EXPECT_TRUE(b.LoadBytes(good));
  EXPECT_FALSE(b.LoadBytes(good + "x"));  // size field no longer the file's size
  std::string not_bm = good;
  not_bm[0] = 'P';
  EXPECT_FALSE(b.LoadBytes(not_bm));
  // The failed load also cleared the bytes kept by the earlier good one.
  EXPECT_FALSE(b.loaded());
  // Two bytes are too few to hold the size field.
  EXPECT_FALSE(b.LoadBytes("BM"));
}

TEST(BitmapTest, DecodesBottomUpTwentyFourBits) {
  // Rows bottom-up: the first row in the file is the picture's last.
  std::string pixels = std::string("\xFF\x00\x00\x00\x00\xFF", 6) + std::string(2, '\0') +
                       std::string("\x00\xFF\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');
  Bitmap b;
  ASSERT_TRUE(b.LoadBytes(Bmp(2, 2, 24, "", pixels)));
  auto d = b.Decode();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, 2);
  EXPECT_EQ(d->height, 2);
  // The file's first row, blue then red in BGR order, lands in the picture's second row.
  EXPECT_EQ(d->pixels, (std::vector<uint32_t>{0xFF00FF00u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFFFF0000u}));
}

TEST(BitmapTest, DecodesTopDownPaletteOfOneBit) {
  std::string palette = std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
  std::string pixels = std::string("\x80\x00\x00\x00\x40\x00\x00\x00", 8);  // 10 / 01
  Bitmap b;
  ASSERT_TRUE(b.LoadBytes(Bmp(2, -2, 1, palette, pixels)));
  auto d = b.Decode();
  ASSERT_TRUE(d);
  // Palette entry 1 is white: the top row's byte 0x80 sets pixel 0 and the next row's 0x40 sets
  // pixel 1, each row padded to 4 bytes.
  EXPECT_EQ(d->pixels, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}));
}

TEST(BitmapTest, CompressedOrTruncatedDecodesToNothing) {
  Bitmap b;
  ASSERT_TRUE(b.LoadBytes(Bmp(2, 2, 8, std::string(8, '\0'), std::string(8, '\0'), /*RLE8*/ 1)));
  EXPECT_FALSE(b.Decode());
  // A 100 x 100 picture at 24 bits needs 300 bytes per row, but only 16 bytes follow the header.
  ASSERT_TRUE(b.LoadBytes(Bmp(100, 100, 24, "", std::string(16, '\0'))));  // rows beyond the file
  EXPECT_FALSE(b.Decode());
  // The size field matches the file, yet the pixel count far exceeds the limit.
  ASSERT_TRUE(b.LoadBytes(Bmp(0x7FFFFFFF, 0x7FFFFFFF, 32, "", std::string(16, '\0'))));
  EXPECT_FALSE(b.Decode());
}

}  // namespace
}  // namespace skelbo2::platform
