#pragma once
// A pixel with its opacity, as readers give pictures that may be transparent and as the
// writers of formats that keep transparency take them, and a picture of such pixels.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvane {

// 8-bit red, green and blue, and straight (not premultiplied) alpha: 0 is transparent,
// 255 opaque.
struct Rgba8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};
static_assert(sizeof(Rgba8) == 4);

// A whole picture of Rgba8 pixels, rows top to bottom, each width pixels long.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;  // width * height

  std::span<Rgba8> Row(int y) {
    return std::span(pixels).subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
  }
  std::span<const Rgba8> Row(int y) const {
    return std::span(pixels).subspan(std::size_t(y) * std::size_t(width), std::size_t(width));
  }
};

}  // namespace kelvane
