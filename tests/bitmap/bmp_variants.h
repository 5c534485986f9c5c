#pragma once
// One file of every kind of BMP the reader takes, and of the ways it takes them: each
// depth and compression, each header, both row orders, masks, colour tables, cut-short
// data and pictures larger than the 255 x 255 the program keeps. For tests that check
// that two routes through the reader agree on every kind, not what a kind decodes to.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"

namespace kelvane::test {

struct BmpVariant {
  std::string name;  // usable as a file name
  std::vector<std::uint8_t> bytes;
};

namespace variants {

// Stored rows of a width x |height| picture at bits a pixel, padded to 4 bytes, whose
// bytes vary along both axes.
inline std::vector<std::uint8_t> StoredRows(int width, int height, int bits, std::uint8_t salt) {
  const std::size_t stride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
  std::vector<std::uint8_t> pixels(stride * std::size_t(height < 0 ? -height : height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = std::uint8_t(i * 7 + (i / stride) * 13 + salt);
  }
  return pixels;
}

inline std::vector<TColor> Palette(int entries) {
  std::vector<TColor> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(RGB(std::uint8_t(i * 37 + 5), std::uint8_t(255 - i), std::uint8_t(i * 11)));
  return palette;
}

inline BmpBuilder Stored(int width, int height, int bits, std::vector<TColor> palette = {},
                         std::vector<std::uint32_t> masks = {}, BmpBuilder::Header header = BmpBuilder::Header::kInfo) {
  BmpBuilder b;
  b.header = header;
  b.width = width;
  b.height = height;
  b.bits_per_pixel = std::uint16_t(bits);
  b.compression = masks.empty() ? 0 : 3;
  b.masks = std::move(masks);
  b.palette = std::move(palette);
  b.pixels = StoredRows(width, height, bits, std::uint8_t(width + bits));
  return b;
}

inline BmpBuilder Rle(int bits, int width, int height, std::vector<std::uint8_t> codes) {
  BmpBuilder b;
  b.width = width;
  b.height = height;
  b.bits_per_pixel = std::uint16_t(bits);
  b.compression = bits == 8 ? 1 : 2;
  b.palette = Palette(bits == 8 ? 256 : 16);
  b.image_size = std::uint32_t(codes.size());
  b.pixels = std::move(codes);
  return b;
}

// Run-length codes for a width x height picture: in each row a run, an absolute run of
// three (padded), an end of line; a delta in the middle, and rows left undrawn at the top.
inline std::vector<std::uint8_t> RleCodes(int width, int height) {
  std::vector<std::uint8_t> codes;
  for (int y = 0; y < height - 2; ++y) {
    if (y == height / 2) codes.insert(codes.end(), {0, 2, 3, 1});  // delta: right 3, up 1
    codes.insert(codes.end(), {std::uint8_t(width / 2), std::uint8_t(y * 3 + 1)});
    codes.insert(codes.end(), {0, 3, std::uint8_t(y), std::uint8_t(y + 1), std::uint8_t(y + 2), 0});
    codes.insert(codes.end(), {0, 0});
  }
  codes.insert(codes.end(), {0, 1});
  return codes;
}

// Run-length codes for a 300 x height picture whose rows but the last each hold a run
// across column 255, the kept corner's edge: 200 pixels, then 100 more.
inline std::vector<std::uint8_t> RunsAcross255(int height) {
  std::vector<std::uint8_t> codes;
  for (int y = 0; y < height - 1; ++y) {
    codes.insert(codes.end(), {200, std::uint8_t(y * 2 + 1), 100, std::uint8_t(y * 2 + 2), 0, 0});
  }
  codes.insert(codes.end(), {10, 7, 0, 1});
  return codes;
}

inline BmpBuilder Cut(BmpBuilder b, std::size_t keep) {
  b.pixels.resize(std::min(keep, b.pixels.size()));
  return b;
}

}  // namespace variants

inline std::vector<BmpVariant> BmpVariants() {
  using namespace variants;
  using H = BmpBuilder::Header;
  const std::vector<std::pair<std::string, BmpBuilder>> builders = {
      {"1-bit", Stored(37, 5, 1, Palette(2))},
      {"4-bit", Stored(33, 7, 4, Palette(16))},
      {"8-bit-short-table", Stored(41, 6, 8, Palette(100))},  // indices past the table are black
      {"8-bit-top-down-260", Stored(260, -260, 8, Palette(256))},
      {"16-bit-555", Stored(35, 4, 16)},
      {"16-bit-565-masks", Stored(35, 4, 16, {}, {0xF800, 0x07E0, 0x001F})},
      {"16-bit-444-masks", Stored(19, 3, 16, {}, {0x0F00, 0x00F0, 0x000F})},
      {"16-bit-v4-masks", Stored(21, 3, 16, {}, {0xF800, 0x07E0, 0x001F}, H::kV4)},
      {"24-bit", Stored(47, 33, 24)},
      {"24-bit-top-down", Stored(47, -33, 24)},
      {"24-bit-300-wide", Stored(300, 20, 24)},  // cut to 255 columns
      {"24-bit-300-tall", Stored(20, 300, 24)},  // cut to 255 rows
      {"24-bit-256-square", Stored(256, 256, 24)},
      {"32-bit", Stored(29, 9, 32)},
      {"32-bit-10-10-10-masks", Stored(13, 5, 32, {}, {0x3FF00000, 0x000FFC00, 0x000003FF})},
      {"32-bit-high-masks", Stored(13, 5, 32, {}, {0xFF000000, 0x00FF0000, 0x0000FF00})},
      {"core-4-bit", Stored(9, 3, 4, Palette(16), {}, H::kCore)},
      {"core-24-bit", Stored(9, 3, 24, {}, {}, H::kCore)},
      {"rle8", Rle(8, 40, 12, RleCodes(40, 12))},
      {"rle4", Rle(4, 40, 12, RleCodes(40, 12))},
      {"rle8-300-wide", Rle(8, 300, 6, RleCodes(300, 6))},
      {"rle8-runs-across-255", Rle(8, 300, 4, RunsAcross255(4))},
      {"rle8-cut-short", Rle(8, 40, 12, Cut(Rle(8, 40, 12, RleCodes(40, 12)), 30).pixels)},
      {"24-bit-cut-short", Cut(Stored(47, 33, 24), 1000)},
      {"24-bit-top-down-cut-short", Cut(Stored(47, -33, 24), 1000)},
      {"1-bit-cut-short", Cut(Stored(100, 9, 1, Palette(2)), 30)},
      {"24-bit-no-pixels", Cut(Stored(5, 5, 24), 0)},
      {"0-by-0", Stored(0, 0, 24)},
      {"gap-before-pixels", [] { BmpBuilder b = Stored(7, 3, 24); b.gap = 10; return b; }()},
      {"2-bit", Stored(23, 5, 2, Palette(4))},
      {"24-bit-300-entry-table", Stored(9, 4, 24, Palette(300))},  // none of it used
      // Alpha masks: the window's formats keep the stored colours.
      {"32-bit-v5-alpha", [] {
         BmpBuilder b = Stored(17, 6, 32, {}, {0x00FF0000, 0x0000FF00, 0x000000FF}, H::kV5);
         b.alpha_mask = 0xFF000000;
         return b;
       }()},
      {"16-bit-v3-4444-alpha", [] {
         BmpBuilder b = Stored(15, 4, 16, {}, {0x0F00, 0x00F0, 0x000F}, H::kV3);
         b.alpha_mask = 0xF000;
         return b;
       }()},
      {"32-bit-alpha-bit-fields", [] {
         BmpBuilder b = Stored(11, 3, 32, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
         b.compression = 6;
         return b;
       }()},
  };
  std::vector<BmpVariant> files;
  for (const auto& [name, builder] : builders) files.push_back({name, builder.Build()});
  files.push_back({"empty", {}});  // 0 bytes: an empty picture
  return files;
}

}  // namespace kelvane::test
