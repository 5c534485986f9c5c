#pragma once
// Building a full-size picture row by row as a decoder gives its rows, and the colour
// rules every reader shares: alpha over the background, 16-bit channels narrowed to 8.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "color.h"
#include "memory_budget.h"
#include "full_picture.h"
#include "rgba.h"

namespace kelvane {

// A channel c of opacity a (0 transparent to 255 opaque) over the background's channel b:
//   out = (c * a + b * (255 - a) + 127) / 255
// in integers, i.e. the exact blend rounded to the nearest level (halves cannot occur).
// Opaque pixels keep their colour, fully transparent ones take the background's.
constexpr std::uint8_t Over(std::uint8_t c, std::uint8_t a, std::uint8_t b) {
  return std::uint8_t((unsigned(c) * a + unsigned(b) * (255u - a) + 127u) / 255u);
}

constexpr TColor Composite(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, TColor background) {
  return RGB(Over(r, a, RedOf(background)), Over(g, a, GreenOf(background)), Over(b, a, BlueOf(background)));
}

// A 16-bit channel (colour or alpha) to 8 bits, rounded to the nearest level:
// (v * 255 + 32767) / 65535. Taking the high byte instead would darken by up to a level.
constexpr std::uint8_t Narrow16(std::uint16_t v) { return std::uint8_t((std::uint32_t(v) * 255u + 32767u) / 65535u); }

// The picture of a decoder that gives rows one at a time. Pixel memory is taken at once
// for as much of the picture as the file's data can hold (all of it for any real file),
// and grows beyond that only as rows really come, so a small file that claims a large
// picture and ends early costs little. Rows never written keep the fill colour. Picture
// is FullPicture (colour values) or RgbaPicture (pixels with their alpha).
template <class Picture>
class BasicPictureRows {
 public:
  using Pixel = typename decltype(Picture::pixels)::value_type;

  // width and height are within the bitmap's limits (CheckPictureSize); pixels_held is
  // the most pixels the file's data can encode, from its size and the format's best
  // compression.
  BasicPictureRows(int width, int height, Pixel fill, std::int64_t pixels_held) : fill_(fill) {
    picture_.width = width;
    picture_.height = height;
    const std::int64_t whole = std::int64_t(width) * height;
    ReserveMemory(std::uint64_t(whole) * sizeof(Pixel));  // Finish holds all of it
    picture_.pixels.reserve(std::size_t(std::clamp<std::int64_t>(pixels_held, width, whole)));
  }

  // Row y's width pixels, valid until the next call.
  Pixel* Row(int y) {
    auto& pixels = picture_.pixels;
    const std::size_t width = std::size_t(picture_.width);
    const std::size_t needed = (std::size_t(y) + 1) * width;
    if (needed > pixels.size()) {
      if (needed > pixels.capacity()) {
        const std::size_t whole = std::size_t(picture_.height) * width;
        pixels.reserve(std::min(whole, std::max(needed, 2 * pixels.capacity())));
      }
      pixels.resize(needed, fill_);
    }
    return pixels.data() + std::size_t(y) * width;
  }

  // The picture, every row present.
  Picture Finish() {
    Row(picture_.height - 1);
    return std::move(picture_);
  }

 private:
  Picture picture_;
  Pixel fill_;
};

using PictureRows = BasicPictureRows<FullPicture>;
using RgbaPictureRows = BasicPictureRows<RgbaPicture>;

}  // namespace kelvane
