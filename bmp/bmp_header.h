#pragma once
// The headers of a BMP file, read and checked before any pixel is decoded.

#include <array>
#include <cstdint>
#include <span>

#include "bmp_input.h"
#include "color.h"

namespace kelvane {

// The compression field's values that this reader decodes. JPEG and PNG mean that the
// pixel data is a whole JPEG or PNG file, decoded by those formats' readers (see
// bmp_embedded.h); alpha bit fields are bit fields with a fourth mask, for alpha.
enum class BmpCompression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// The file and info headers in one form, whichever header the file has (the 12-byte
// core header or the 40-byte info header and its longer versions), with the colour
// masks, the colour table and where the pixel data lies in the file.
struct BmpHeader {
  bool empty = false;  // a file of 0 bytes: no picture at all
  int width = 0;
  int height = 0;  // never negative; top_down says which way the rows are stored
  bool top_down = false;
  int bits_per_pixel = 0;
  BmpCompression compression = BmpCompression::kRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue, for 16 and 32 bits
  // The alpha mask of bit-field coded pixels, when the header declares one; 0: opaque.
  std::uint32_t alpha_mask = 0;
  std::array<TColor, 256> palette{};     // entries beyond the file's table stay black
  // The pixel data: from pixel_start up to pixel_end, which is where the image-size field
  // or the rows say it ends, or the end of the file when that comes first.
  std::uint64_t pixel_start = 0;
  std::uint64_t pixel_end = 0;

  // Bytes of one stored row, rounded up to a multiple of 4.
  std::int64_t Stride() const { return (std::int64_t(width) * bits_per_pixel + 31) / 32 * 4; }
  // Bytes of a stored row up to its last pixel, without the padding.
  std::int64_t RowBytes() const { return (std::int64_t(width) * bits_per_pixel + 7) / 8; }
  // The pixel data is a JPEG or PNG file (bits_per_pixel is then 0).
  bool Embedded() const { return compression == BmpCompression::kJpeg || compression == BmpCompression::kPng; }
};

// Reads the headers of a BMP file from its start and leaves input limited to the pixel
// data. Throws StreamReadError, or InvalidGraphic with the reason why the file is refused.
BmpHeader ParseBmpHeader(BmpInput& input);
// The same for a whole file in memory.
BmpHeader ParseBmpHeader(std::span<const std::uint8_t> file);

}  // namespace kelvane
