#pragma once
// Shared by the bitmap tests: colours, reading a bitmap's pixels, a 24-bit file of a
// picture given row by row.

#include <cstdint>
#include <vector>

#include "bitmap.h"
#include "bmp_builder.h"

namespace kelvane::test {

// A picture given top row first.
using Rows = std::vector<std::vector<TColor>>;

inline Rows RowsOf(const Bitmap& bitmap) {
  Rows rows(std::size_t(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) rows[std::size_t(y)].push_back(bitmap.Pixel(x, y));
  }
  return rows;
}

// A 24-bit file of the picture, rows stored bottom to top, or top to bottom with a
// negative height.
inline BmpBuilder Bmp24(const Rows& rows, bool top_down = false) {
  BmpBuilder b;
  b.width = rows.empty() ? 0 : std::int32_t(rows[0].size());
  b.height = top_down ? -std::int32_t(rows.size()) : std::int32_t(rows.size());
  b.bits_per_pixel = 24;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[top_down ? i : rows.size() - 1 - i];
    for (TColor c : row) b.pixels.insert(b.pixels.end(), {BlueOf(c), GreenOf(c), RedOf(c)});
    b.pixels.resize(b.pixels.size() + (4 - row.size() * 3 % 4) % 4, 0);
  }
  return b;
}

}  // namespace kelvane::test
