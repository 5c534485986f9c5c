// Writes a seed corpus for the BMP loader fuzzer: one small file per header kind, depth,
// compression and row order, with every run-length escape. Usage: bmp_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_builder.h"

using kelvane::test::BmpBuilder;

namespace {

int written = 0;

void Write(const std::string& folder, const BmpBuilder& b) {
  const auto bytes = b.Build();
  std::ofstream out(folder + "/seed" + std::to_string(written++) + ".bmp", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<kelvane::TColor> Palette(int entries) {
  std::vector<kelvane::TColor> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(kelvane::TColor(i * 0x010305u) & 0xFFFFFF);
  return palette;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bmp_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  for (auto header : {BmpBuilder::Header::kCore, BmpBuilder::Header::kInfo, BmpBuilder::Header::kV4}) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
      for (bool top_down : {false, true}) {
        if (header == BmpBuilder::Header::kCore && top_down) continue;
        BmpBuilder b;
        b.header = header;
        b.width = kWidth;
        b.height = top_down ? -kHeight : kHeight;
        b.bits_per_pixel = std::uint16_t(bits);
        if (bits <= 8) b.palette = Palette(1 << bits);
        const int stride = (kWidth * bits + 31) / 32 * 4;
        for (int i = 0; i < stride * kHeight; ++i) b.pixels.push_back(std::uint8_t(i * 37));
        Write(folder, b);
        if (bits == 16 || bits == 32) {
          b.compression = 3;
          b.masks = bits == 16 ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F}
                               : std::vector<std::uint32_t>{0x3FF00000, 0x000FFC00, 0x000003FF};
          if (header != BmpBuilder::Header::kCore) Write(folder, b);
        }
      }
    }
  }
  // Run-length data with a run, an absolute run, a delta, an end of line and an end of
  // bitmap, in both forms.
  for (int bits : {4, 8}) {
    BmpBuilder b;
    b.width = 8;
    b.height = 4;
    b.bits_per_pixel = std::uint16_t(bits);
    b.compression = bits == 8 ? 1 : 2;
    b.palette = Palette(1 << bits);
    b.pixels = {3, 0x12, 0, 3, 0x45, 0x67, 0x89, 0, 0, 0, 0, 2, 1, 1, 2, 0x21, 0, 0, 0, 1};
    b.image_size = std::uint32_t(b.pixels.size());
    Write(folder, b);
  }
  // ImageMagick's run-length rows, whose runs go past the row's end at odd widths.
  {
    BmpBuilder b;
    b.width = 3;
    b.height = 2;
    b.bits_per_pixel = 8;
    b.compression = 1;
    b.palette = Palette(256);
    b.pixels = {4, 9, 0, 0, 0, 4, 1, 2, 3, 0, 0, 0, 0, 1};
    b.image_size = std::uint32_t(b.pixels.size());
    Write(folder, b);
  }
  // A core header with a colour table of 252 entries, ended by the pixel data offset.
  {
    BmpBuilder b;
    b.header = BmpBuilder::Header::kCore;
    b.width = 4;
    b.height = 2;
    b.bits_per_pixel = 8;
    b.palette = Palette(252);
    b.pixels = {0, 7, 251, 255, 1, 2, 3, 4};
    Write(folder, b);
  }
  // 2-bit pixels, and a 24-bit file with a colour table of 300 entries that no pixel uses.
  {
    BmpBuilder b;
    b.width = 5;
    b.height = 2;
    b.bits_per_pixel = 2;
    b.palette = Palette(4);
    b.pixels = {0x1B, 0x80, 0, 0, 0xE4, 0x40, 0, 0};
    Write(folder, b);
    b.bits_per_pixel = 24;
    b.palette = Palette(300);
    b.pixels.assign(2 * 16, 0x5A);
    Write(folder, b);
  }
  // Alpha masks: inside V3 and V5 headers, at 32 and 16 bits, and as a fourth mask behind
  // a 40-byte header (alpha bit fields).
  for (auto header : {BmpBuilder::Header::kV3, BmpBuilder::Header::kV5, BmpBuilder::Header::kInfo}) {
    for (int bits : {16, 32}) {
      BmpBuilder b;
      b.header = header;
      b.width = kWidth;
      b.height = kHeight;
      b.bits_per_pixel = std::uint16_t(bits);
      b.compression = header == BmpBuilder::Header::kInfo ? 6 : 3;
      b.masks = bits == 16 ? std::vector<std::uint32_t>{0x0F00, 0x00F0, 0x000F} : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
      const std::uint32_t alpha = bits == 16 ? 0xF000 : 0xFF000000;
      if (header == BmpBuilder::Header::kInfo) {
        b.masks.push_back(alpha);
      } else {
        b.alpha_mask = alpha;
      }
      const int stride = (kWidth * bits + 31) / 32 * 4;
      for (int i = 0; i < stride * kHeight; ++i) b.pixels.push_back(std::uint8_t(i * 53));
      Write(folder, b);
    }
  }
  // A BMP file that holds a PNG file (compression 5): 2 x 1 RGBA, red then half-opaque
  // blue, made with Python's zlib.
  {
    BmpBuilder b;
    b.width = 2;
    b.height = 1;
    b.bits_per_pixel = 0;
    b.compression = 5;
    b.pixels = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
                0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F,
                0x8A, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
                0x42, 0x0D, 0x00, 0x0F, 0x7A, 0x03, 0x7E, 0x6A, 0x81, 0x31, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x49,
                0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    b.image_size = std::uint32_t(b.pixels.size());
    Write(folder, b);
  }
  std::printf("%d seeds written to %s\n", written, folder.c_str());
  return 0;
}
