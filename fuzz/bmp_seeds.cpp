// Writes a seed corpus for the BMP loader fuzzer: one small file per header kind, depth,
// compression and row order, with every run-length escape. Usage: bmp_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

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
  std::printf("%d seeds written to %s\n", written, folder.c_str());
  return 0;
}
