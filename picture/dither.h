#pragma once
// Floyd-Steinberg error diffusion from 24-bit colour to RGB565 words, for the
// converter's --dither. Truncation (TruncateToRgb565) stays the rule everywhere else.

#include <cstdint>
#include <span>
#include <vector>

#include "full_picture.h"
#include "rgb565_picture.h"

namespace kelvane {

// The picture's words with each pixel's rounding error passed on to the pixels not
// yet done. Deterministic: the same picture always gives the same words.
//
// The pixels are taken in raster order, every row left to right. Red, green and blue
// are done alike and apart, each with its step (8 for red and blue, 4 for green) and
// top level (31, 63):
//   wanted = byte + floor((E + 8) / 16), clamped to 0..255, where E is the sum of the
//            errors passed to this pixel, each times its weight in sixteenths;
//   level  = min(top, floor((wanted + step / 2) / step)): the nearest level, halves up;
//   error  = wanted - level * step, against the colour the word reads back as (level *
//            8 or * 4, low bits zero), so it lies in -step/2 .. step - 1;
// and the error goes on with the weights 7/16 to the right neighbour, 3/16 below left,
// 5/16 below and 1/16 below right. Shares that would fall outside the picture are
// dropped, not handed to other pixels.
Rgb565Picture DitherToRgb565(const FullPicture& picture);

// The same a row at a time, top row first, for pictures that are never held whole: it
// keeps only the errors passed on to the next row.
class Rgb565Dither {
 public:
  explicit Rgb565Dither(int width);
  // The words of the next row of colors (width values) into words (as many).
  void Row(std::span<const TColor> colors, std::span<std::uint16_t> words);

 private:
  std::size_t width_;
  // For each channel, the errors in sixteenths for this row and the next, a cell each
  // side to spare the edges a test: what lands there is dropped.
  std::vector<int> here_[3];
  std::vector<int> below_[3];
};

}  // namespace kelvane
