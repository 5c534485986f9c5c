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
  const int width = rows.empty() ? 0 : int(rows[0].size());
  return Bmp24Builder(width, int(rows.size()), [&rows](int x, int y) { return rows[std::size_t(y)][std::size_t(x)]; },
                      top_down);
}

}  // namespace kelvane::test
