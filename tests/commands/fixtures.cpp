#include "fixtures.h"

namespace kelvane::test {

namespace {

void Put16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}

}  // namespace

TColor FixtureColor(int x, int y, int seed) {
  const auto r = std::uint32_t(x * 7 + seed * 31) & 0xFF;
  const auto g = std::uint32_t(y * 11 + seed * 17) & 0xFF;
  const auto b = std::uint32_t(x * 3 + y * 5 + seed * 13) & 0xFF;
  return r | (g << 8) | (b << 16);
}

Bytes Bmp24(int width, int height, int seed) {
  const std::uint32_t row_bytes = (std::uint32_t(width) * 3 + 3) & ~3u;  // rows padded to 4 bytes
  const std::uint32_t image_bytes = row_bytes * std::uint32_t(height);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 14 + 40 + image_bytes);  // file size
  Put32(b, 0);                      // two reserved words
  Put32(b, 14 + 40);                // offset of the pixels
  Put32(b, 40);                     // BITMAPINFOHEADER size
  Put32(b, std::uint32_t(width));
  Put32(b, std::uint32_t(height));  // positive: bottom row first
  Put16(b, 1);                      // planes
  Put16(b, 24);                     // bits per pixel
  Put32(b, 0);                      // BI_RGB, no compression
  Put32(b, image_bytes);
  Put32(b, 2835);                   // 72 dots per inch, both ways
  Put32(b, 2835);
  Put32(b, 0);                      // colours used
  Put32(b, 0);                      // important colours
  for (int y = height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x) {
      const TColor c = FixtureColor(x, y, seed);
      b.push_back(std::uint8_t(c >> 16));  // blue, green, red
      b.push_back(std::uint8_t(c >> 8));
      b.push_back(std::uint8_t(c));
      written += 3;
    }
    for (; written < row_bytes; ++written) b.push_back(0);
  }
  return b;
}

Bytes AniRows(int rows, int seed) {
  Bytes b;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 128; ++x) Put16(b, unsigned(x * 509 + y * 37 + seed * 4099) & 0xFFFFu);
  }
  return b;
}

}  // namespace kelvane::test
