/*
 * Turns an RGBA picture into an Image in the chosen colour format. PackImage checks the size,
 * then, for formats that drop alpha, lays each pixel over the background. It then writes the data:
 * RGB565 words, truncated or dithered; an alpha plane after rgb565a8's words; B, G, R bytes with
 * an X or A byte where the format has one; sRGB luminance for l8; or a palette followed by rows of
 * packed indices from PaletteFor and PaletteIndices. Multi-byte words go low byte first.
 */
#include "packing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "lvgl_error.h"
#include "palette.h"

namespace kelvane::lvgl {

namespace {

constexpr std::uint8_t Over(std::uint8_t c, std::uint8_t a, std::uint8_t b) {
  // Blends c at alpha a over b, rounding to the nearest value: c 255, a 128, b 0 gives (32640 +
  // 127) / 255 = 128.
  return std::uint8_t((unsigned(c) * a + unsigned(b) * (255u - a) + 127u) / 255u);
}

Rgba8 OverBackground(Rgba8 p, Rgba8 background) {
  return Rgba8{Over(p.r, p.a, background.r), Over(p.g, p.a, background.g), Over(p.b, p.a, background.b), 255};
}

// Drops the low bits of each channel with no rounding: red 0xff becomes 31, and red 0x07 becomes
// 0.
std::uint16_t Truncated565(Rgba8 p) { return std::uint16_t((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3)); }

// Floyd-Steinberg to RGB565, the rule of the converter's --dither for every RGB565
// output: per channel, wanted = byte + floor((E + 8) / 16) clamped to 0..255, E the
// errors passed to the pixel in sixteenths; the nearest level, halves up; the error
// against the colour the word reads back as (low bits zero) goes on 7/16 right, 3/16
// below left, 5/16 below, 1/16 below right.
std::vector<std::uint16_t> Dithered565(const std::vector<Rgba8>& pixels, std::size_t width, std::size_t height) {
  struct Channel {
    int bits, top, word_shift;
  };
  // For each channel in the order red, green, blue: the number of low bits dropped, the highest
  // level, and the shift into the word.
  constexpr Channel kChannels[3] = {{3, 31, 11}, {2, 63, 5}, {3, 31, 0}};
  std::vector<std::uint16_t> words(pixels.size(), 0);
  for (int c = 0; c < 3; ++c) {
    const Channel ch = kChannels[c];
    // There is one slot of margin on each side, with pixel x at index x + 1. Errors for the pixels
    // at x - 1 and x + 1 never index out of range, and any error pushed past an edge is dropped.
    std::vector<int> here(width + 2, 0), below(width + 2, 0);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        const Rgba8 p = pixels[y * width + x];
        const int byte = c == 0 ? p.r : c == 1 ? p.g : p.b;
        // >> on a negative int is floor division by a power of two since C++20.
        const int wanted = std::clamp(byte + ((here[x + 1] + 8) >> 4), 0, 255);
        // With 3 bits dropped, wanted 200 gives (200 + 4) >> 3 = 25 and no error. Wanted 255 gives
        // 32, held to 31, which leaves an error of 255 - 248 = 7.
        const int level = std::min(ch.top, (wanted + (1 << (ch.bits - 1))) >> ch.bits);
        const int error = wanted - (level << ch.bits);
        words[y * width + x] = std::uint16_t(words[y * width + x] | level << ch.word_shift);
        here[x + 2] += 7 * error;
        below[x] += 3 * error;
        below[x + 1] += 5 * error;
        below[x + 2] += error;
      }
      // The row below becomes the current one, and a cleared row takes its place.
      std::swap(here, below);
      std::fill(below.begin(), below.end(), 0);
    }
  }
  return words;
}

std::vector<std::uint16_t> Words565(const std::vector<Rgba8>& pixels, std::size_t width, std::size_t height, bool dither) {
  if (dither) return Dithered565(pixels, width, height);
  std::vector<std::uint16_t> words(pixels.size());
  std::transform(pixels.begin(), pixels.end(), words.begin(), Truncated565);
  return words;
}

double Linear(std::uint8_t v) {
  const double x = v / 255.0;
  return x < 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

}  // namespace

std::uint8_t LuminanceL8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[std::size_t(v)] = Linear(std::uint8_t(v));
    return t;
  }();
  const double y = 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
  // The Rec. 709 weights are summed on linear light, then the result is encoded back to sRGB;
  // white gives y = 1 and the byte 255.
  const double s = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
  return std::uint8_t(std::clamp(s * 255 + 0.5, 0.0, 255.0));
}

Image PackImage(const RgbaPicture& picture, const PackOptions& options) {
  const ColorFormat format = options.format;
  const std::int64_t stride = RowBytes(format, picture.width);
  if (picture.width <= 0 || picture.height <= 0) throw LvglError("the picture has no pixels");
  // any_size skips only this limit check; an empty picture is refused either way.
  if (!options.any_size && (picture.width > kMaxSide || picture.height > kMaxSide || stride > kMaxStride)) {
    throw LvglError("a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                    " pixels is larger than an LVGL image in " + InfoOf(format).name + " holds (65535 x 65535 pixels, " +
                    "rows of 65535 bytes)");
  }
  Image image;
  image.format = format;
  image.width = picture.width;
  image.height = picture.height;
  image.stride = int(stride);
  // Reserves the exact size that DataBytes gives, so the pushes below never reallocate.
  image.data.reserve(std::size_t(DataBytes(format, picture.height, stride)));
  std::vector<std::uint8_t>& out = image.data;
  const std::size_t width = std::size_t(picture.width), height = std::size_t(picture.height);
  auto push_word = [&](std::uint16_t w) {
    out.push_back(std::uint8_t(w));
    out.push_back(std::uint8_t(w >> 8));
  };

  // Formats that keep alpha read picture.pixels instead, so this stays empty for them.
  std::vector<Rgba8> flat;  // over the background, for the formats without alpha
  if (!InfoOf(format).keeps_alpha) {
    flat.reserve(picture.pixels.size());
    for (const Rgba8& p : picture.pixels) flat.push_back(OverBackground(p, options.background));
  }

  switch (format) {
    case ColorFormat::rgb565:
      for (std::uint16_t w : Words565(flat, width, height, options.dither)) push_word(w);
      break;
    case ColorFormat::rgb565a8:
      // The colour words come from the unblended pixels, because the alpha plane carries the
      // transparency.
      for (std::uint16_t w : Words565(picture.pixels, width, height, options.dither)) push_word(w);
      for (const Rgba8& p : picture.pixels) out.push_back(p.a);
      break;
    case ColorFormat::rgb888:
      for (const Rgba8& p : flat) out.insert(out.end(), {p.b, p.g, p.r});
      break;
    case ColorFormat::xrgb8888:
      for (const Rgba8& p : flat) out.insert(out.end(), {p.b, p.g, p.r, 0xFF});
      break;
    case ColorFormat::argb8888:
      for (const Rgba8& p : picture.pixels) out.insert(out.end(), {p.b, p.g, p.r, p.a});
      break;
    case ColorFormat::l8:
      for (const Rgba8& p : flat) out.push_back(LuminanceL8(p.r, p.g, p.b));
      break;
    case ColorFormat::a8:
      for (const Rgba8& p : picture.pixels) out.push_back(p.a);
      break;
    case ColorFormat::i1:
    case ColorFormat::i2:
    case ColorFormat::i4:
    case ColorFormat::i8: {
      const int bits = InfoOf(format).bits;
      const std::vector<Rgba8> palette = PaletteFor(picture, InfoOf(format).palette_entries);
      for (const Rgba8& c : palette) out.insert(out.end(), {c.b, c.g, c.r, c.a});
      const std::vector<std::uint8_t> indices = PaletteIndices(picture, palette, options.dither);
      for (std::size_t y = 0; y < height; ++y) {
        const std::size_t row_start = out.size();
        // Each row is zeroed out to stride first, so the OR below can set its bits and any bits
        // past the last pixel stay zero.
        out.resize(row_start + std::size_t(stride), 0);
        for (std::size_t x = 0; x < width; ++x) {
          const std::size_t bit = x * std::size_t(bits);
          // Indices are packed from the most significant bit: with i2, pixel 1 starts at bit 2 and
          // shifts by 8 - 2 - 2 = 4, into bits 5 and 4.
          out[row_start + bit / 8] |= std::uint8_t(indices[y * width + x] << (8 - bits - int(bit % 8)));
        }
      }
      break;
    }
  }
  return image;
}

}  // namespace kelvane::lvgl
