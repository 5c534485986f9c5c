#pragma once
// A picture at its full size, as a reader of any format gives it and the converter's
// writers take it: colour values row by row from the top-left corner, each 0x00BBGGRR
// like the picture store's cells and the bitmap's pixels.

#include <cstddef>
#include <vector>

#include "color.h"

namespace kelvane {

struct FullPicture {
  int width = 0;
  int height = 0;
  std::vector<TColor> pixels;  // width * height values, top row first

  TColor At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

}  // namespace kelvane
