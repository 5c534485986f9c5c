// Measures LVGL's formats on real pictures:
//   kelvane_lvgl_measure FILE...
// For each picture, the quantiser's palettes of 16 and 256 colours after 0, 1, 2, 4 and
// 8 k-means passes: PSNR over red, green, blue and alpha (10 log10(255^2 / MSE)) and
// the time to choose the palette and index the pixels, all passes side by side in one
// run; then the size of the binary image in several colour formats, plain, RLE and LZ4.
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bin_file.h"
#include "color.h"
#include "jpeg_reader.h"
#include "packing.h"
#include "palette.h"

using namespace kelvane;
using namespace kelvane::lvgl;

namespace {

// Reads the whole file into memory; if it cannot be opened, the stream yields no characters and
// the vector is empty.
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

RgbaPicture Read(const std::string& path) {
  const std::vector<std::uint8_t> file = Bytes(path);
  RgbaPicture picture;
  // Bytes 1 to 3 of a PNG signature spell "PNG", so only those are checked; anything else,
  // including an empty or short file, goes to the JPEG decoder.
  if (file.size() > 4 && file[1] == 'P' && file[2] == 'N' && file[3] == 'G') {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_ihdr ihdr{};
    std::size_t size = 0;
    spng_set_png_buffer(ctx, file.data(), file.size());
    spng_get_ihdr(ctx, &ihdr);
    // For RGBA8 the decoded size is width × height × 4 bytes, so size / 4 gives one Rgba8 per
    // pixel.
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    picture.width = int(ihdr.width);
    picture.height = int(ihdr.height);
    picture.pixels.resize(size / 4);
    // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha channel, so paletted or keyed PNGs keep
    // their transparency.
    spng_decode_image(ctx, picture.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(ctx);
    return picture;
  }
  // JPEG has no alpha, so each pixel below gets alpha 255.
  const FullPicture full = DecodeJpeg(file, path, RGB(0, 0, 0));
  picture.width = full.width;
  picture.height = full.height;
  for (const TColor c : full.pixels) picture.pixels.push_back(Rgba8{RedOf(c), GreenOf(c), BlueOf(c), 255});
  return picture;
}

double Psnr(const RgbaPicture& picture, const std::vector<Rgba8>& palette, const std::vector<std::uint8_t>& indices) {
  double sum = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Rgba8 a = picture.pixels[i], b = palette[indices[i]];
    // Pixels transparent in both pictures add no error, but they still count in the divisor below.
    if (a.a == 0 && b.a == 0) continue;
    sum += (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b) + (a.a - b.a) * (a.a - b.a);
  }
  // The mean is taken over four channels of every pixel, so a picture of 1000 pixels with a summed
  // squared error of 260100 gives an MSE of 65.025 and 10 log10(1000) = 30 dB.
  const double mse = sum / (4.0 * double(indices.size()));
  // An exact match would make the logarithm infinite, so 99 dB stands in for it.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
  for (int f = 1; f < argc; ++f) {
    const RgbaPicture picture = Read(argv[f]);
    const std::size_t distinct = [&] {
      std::vector<std::uint32_t> keys;
      // Packs R, G, B and A into one 32-bit key, so that sorting and std::unique count distinct
      // colours.
      for (const Rgba8& p : picture.pixels) keys.push_back(std::uint32_t(p.r) | p.g << 8 | p.b << 16 | std::uint32_t(p.a) << 24);
      std::sort(keys.begin(), keys.end());
      return std::size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
    }();
    std::printf("%s: %d x %d, %zu colours\n", argv[f], picture.width, picture.height, distinct);
    for (const int colours : {16, 256}) {
      for (const int passes : {0, 1, 2, 4, 8}) {
        double best = 1e9;
        double psnr = 0;
        // The least of three runs is kept as the time.
        for (int round = 0; round < 3; ++round) {
          const auto start = std::chrono::steady_clock::now();
          const std::vector<Rgba8> palette = QuantisedPalette(picture, colours, passes);
          const std::vector<std::uint8_t> indices = PaletteIndices(picture, palette, false);
          // The time covers choosing the palette and indexing the pixels, not the PSNR.
          best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          psnr = Psnr(picture, palette, indices);
        }
        std::printf("  %3d colours, %d k-means passes: PSNR %6.2f dB, %8.1f ms\n", colours, passes, psnr, best);
      }
    }
    for (const ColorFormat format : {ColorFormat::rgb565, ColorFormat::rgb565a8, ColorFormat::argb8888, ColorFormat::i8,
                                     ColorFormat::i4}) {
      const Image image = PackImage(picture, {format});
      std::printf("  %-9s", InfoOf(format).name);
      // The uncompressed size is the divisor for every percentage, so the "none" column always
      // reads 100%.
      const std::size_t plain = BinFile(image, Compression::none).size();
      for (const Compression compression : {Compression::none, Compression::rle, Compression::lz4}) {
        const std::size_t size = BinFile(image, compression).size();
        std::printf("  %s %9zu (%5.1f%%)", NameOf(compression), size, 100.0 * double(size) / double(plain));
      }
      std::printf("\n");
    }
  }
  return 0;
}
