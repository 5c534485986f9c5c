#pragma once
// Picture files for the window tests, built byte by byte.

#include <cstdint>
#include <functional>
#include <vector>

#include "color.h"
#include "test_support.h"

namespace kelvane::test {

// An uncompressed 24-bit BMP, rows bottom-up, each padded to 4 bytes; colour(x, y)
// gives the pixel at column x, row y counted from the top.
inline Bytes Bmp24(int width, int height, const std::function<TColor(int, int)>& colour) {
  const std::uint32_t row_bytes = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixel_bytes = row_bytes * std::uint32_t(height);
  Bytes b;
  const auto u16 = [&b](std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
  };
  const auto u32 = [&u16](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  b.push_back('B');         // file header: signature "BM"
  b.push_back('M');
  u32(14 + 40 + pixel_bytes);  // file size
  u32(0);                   // reserved
  u32(14 + 40);             // offset of the pixels
  u32(40);                  // info header: its size (BITMAPINFOHEADER)
  u32(std::uint32_t(width));
  u32(std::uint32_t(height));  // positive: bottom-up
  u16(1);                   // planes
  u16(24);                  // bits per pixel
  u32(0);                   // BI_RGB
  u32(pixel_bytes);
  u32(2835);                // 72 dpi, both ways
  u32(2835);
  u32(0);                   // colours used
  u32(0);                   // important colours
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const TColor c = colour(x, y);
      b.push_back(BlueOf(c));
      b.push_back(GreenOf(c));
      b.push_back(RedOf(c));
    }
    for (std::uint32_t pad = std::uint32_t(width) * 3; pad < row_bytes; ++pad) b.push_back(0);
  }
  return b;
}

// An ANI picture file of count copies of one RGB565 word.
inline Bytes AniFill(int count, std::uint16_t word) {
  Bytes b;
  for (int i = 0; i < count; ++i) {
    b.push_back(std::uint8_t(word));
    b.push_back(std::uint8_t(word >> 8));
  }
  return b;
}

}  // namespace kelvane::test
