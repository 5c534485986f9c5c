/*
 * Makes the command tests' fixture pictures: a seeded per-pixel gradient handed to the BMP
 * builder, and ANI rows of 128 words each.
 */
#include "fixtures.h"

#include "bmp_builder.h"

namespace kelvane::test {

TColor FixtureColor(int x, int y, int seed) {
  const auto r = std::uint32_t(x * 7 + seed * 31) & 0xFF;
  const auto g = std::uint32_t(y * 11 + seed * 17) & 0xFF;
  const auto b = std::uint32_t(x * 3 + y * 5 + seed * 13) & 0xFF;
  // Red is the low byte and blue bits 16-23, so pixel (1, 0) with seed 0 gives 0x030007.
  return r | (g << 8) | (b << 16);
}

Bytes Bmp24(int width, int height, int seed) {
  return Bmp24(width, height, [seed](int x, int y) { return FixtureColor(x, y, seed); });
}

Bytes AniRows(int rows, int seed) {
  std::vector<std::uint16_t> words;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 128; ++x) words.push_back(std::uint16_t(x * 509 + y * 37 + seed * 4099));
  }
  return Ani(words);
}

}  // namespace kelvane::test
