#pragma once
// Builds small BMP files field by field for the tests and the fuzzer's seeds. Each field
// is written as given, so a test can also build a broken file.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "color.h"

namespace kelvane::test {

struct BmpBuilder {
  enum class Header { kCore, kInfo, kV3, kV4, kV5 };

  Header header = Header::kInfo;
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: rows top to bottom
  std::uint16_t planes = 1;
  std::uint16_t bits_per_pixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t image_size = 0;
  std::optional<std::uint32_t> colors_used;  // unset: the palette's size
  // Written right after a 40-byte header (three, or four with alpha bit fields), or
  // inside a V3, V4 or V5 header (red, green, blue).
  std::vector<std::uint32_t> masks;
  std::uint32_t alpha_mask = 0;  // inside a V3, V4 or V5 header
  std::vector<TColor> palette;
  std::vector<std::uint8_t> pixels;  // stored rows or run-length codes, as in the file
  std::uint32_t gap = 0;              // filler bytes between the colour table and the pixels
  std::optional<std::uint32_t> offset;  // the pixel data offset field; unset: where they start
  std::uint32_t pixels_per_metre = 2835;  // both resolution fields; 2835 is 72 dpi

  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> out;
    auto u8 = [&](std::uint32_t v) { out.push_back(std::uint8_t(v)); };
    auto u16 = [&](std::uint32_t v) { u8(v), u8(v >> 8); };
    auto u32 = [&](std::uint32_t v) { u16(v), u16(v >> 16); };

    const bool core = header == Header::kCore;
    const std::uint32_t header_size = core                   ? 12
                                      : header == Header::kInfo ? 40
                                      : header == Header::kV3   ? 56
                                      : header == Header::kV4   ? 108
                                                                : 124;
    const std::uint32_t masks_after = header == Header::kInfo ? std::uint32_t(masks.size()) * 4 : 0;
    const std::uint32_t table = std::uint32_t(palette.size()) * (core ? 3 : 4);
    const std::uint32_t start = 14 + header_size + masks_after + table + gap;

    // BITMAPFILEHEADER
    u8('B'), u8('M');
    u32(start + std::uint32_t(pixels.size()));  // file size
    u16(0), u16(0);                             // reserved
    u32(offset.value_or(start));                // pixel data offset
    if (core) {
      // BITMAPCOREHEADER
      u32(header_size);
      u16(std::uint32_t(width)), u16(std::uint32_t(height));
      u16(planes), u16(bits_per_pixel);
    } else {
      // BITMAPINFOHEADER
      u32(header_size);
      u32(std::uint32_t(width)), u32(std::uint32_t(height));
      u16(planes), u16(bits_per_pixel);
      u32(compression);
      u32(image_size);
      u32(pixels_per_metre), u32(pixels_per_metre);  // resolution
      u32(colors_used.value_or(std::uint32_t(palette.size())));
      u32(0);  // colours important
      if (header != Header::kInfo) {
        // BITMAPV3INFOHEADER: red, green, blue and alpha masks.
        for (int i = 0; i < 3; ++i) u32(i < int(masks.size()) ? masks[std::size_t(i)] : 0);
        u32(alpha_mask);
      }
      if (header == Header::kV4 || header == Header::kV5) {
        // BITMAPV4HEADER: colour space, end points, gammas.
        u32(0x73524742);  // "sRGB"
        for (int i = 0; i < 12; ++i) u32(0);
      }
      if (header == Header::kV5) {
        // BITMAPV5HEADER: rendering intent, profile offset and size, reserved.
        u32(4);  // LCS_GM_IMAGES
        u32(0), u32(0), u32(0);
      }
      for (std::size_t i = 0; i < masks_after / 4; ++i) u32(masks[i]);
    }
    for (TColor c : palette) {
      u8(BlueOf(c)), u8(GreenOf(c)), u8(RedOf(c));
      if (!core) u8(0);
    }
    out.insert(out.end(), gap, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// A 24-bit picture of width x height pixels; colour(x, y) gives the pixel at column x,
// row y counted from the top. Rows are stored bottom to top, or top to bottom with a
// negative height, each padded to 4 bytes; the image size field is left 0.
inline BmpBuilder Bmp24Builder(int width, int height, const std::function<TColor(int, int)>& colour,
                               bool top_down = false) {
  BmpBuilder b;
  b.width = width;
  b.height = top_down ? -height : height;
  b.bits_per_pixel = 24;
  for (int i = 0; i < height; ++i) {
    const int y = top_down ? i : height - 1 - i;
    for (int x = 0; x < width; ++x) {
      const TColor c = colour(x, y);
      b.pixels.insert(b.pixels.end(), {BlueOf(c), GreenOf(c), RedOf(c)});
    }
    b.pixels.resize(b.pixels.size() + (4 - std::size_t(width) * 3 % 4) % 4, 0);
  }
  return b;
}

// The usual uncompressed 24-bit file: as Bmp24Builder, rows bottom to top, with the
// image size filled in.
inline std::vector<std::uint8_t> Bmp24(int width, int height, const std::function<TColor(int, int)>& colour) {
  BmpBuilder b = Bmp24Builder(width, height, colour);
  b.image_size = std::uint32_t(b.pixels.size());
  return b.Build();
}

}  // namespace kelvane::test
