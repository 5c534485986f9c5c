#pragma once
// The headers of a BMP file, read and checked before any pixel is decoded.

#include <array>
#include <cstdint>
#include <span>

#include "color.h"

namespace kelvane {

// The compression field's values that this reader decodes.
enum class BmpCompression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// The file and info headers in one form, whichever header the file has (the 12-byte
// core header or the 40-byte info header and its longer versions), with the colour
// masks, the colour table and the span of the pixel data.
struct BmpHeader {
  bool empty = false;  // a file of 0 bytes: no picture at all
  int width = 0;
  int height = 0;  // never negative; top_down says which way the rows are stored
  bool top_down = false;
  int bits_per_pixel = 0;
  BmpCompression compression = BmpCompression::kRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue, for 16 and 32 bits
  std::array<TColor, 256> palette{};     // entries beyond the file's table stay black
  std::span<const std::uint8_t> pixel_data;  // cut short where the file ends early

  // Bytes of one stored row, rounded up to a multiple of 4.
  std::int64_t Stride() const { return (std::int64_t(width) * bits_per_pixel + 31) / 32 * 4; }
};

// Reads the headers of a whole BMP file. Throws StreamReadError or InvalidGraphic.
BmpHeader ParseBmpHeader(std::span<const std::uint8_t> file);

}  // namespace kelvane
