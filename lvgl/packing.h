#pragma once
// A picture packed into one of LVGL 9's colour formats, as LVGL's converter packs it
// with rows aligned to one byte.

#include <cstdint>

#include "color_formats.h"
#include "rgba.h"

namespace kelvane::lvgl {

struct PackOptions {
  ColorFormat format = ColorFormat::rgb565;
  // Laid under the pixels of formats without alpha (rgb565, rgb888, xrgb8888, l8);
  // its alpha is not used.
  Rgba8 background{0, 0, 0, 255};
  // rgb565 and rgb565a8: Floyd-Steinberg error diffusion to RGB565 instead of cutting
  // off the low bits; indexed formats: error diffusion over the palette.
  bool dither = false;
  // Raw files and C arrays, which have no header of 16-bit sizes: no limit but memory's.
  bool any_size = false;
};

// LVGL 9's header holds the width, height and stride in 16 bits each.
inline constexpr int kMaxSide = 65535;
inline constexpr int kMaxStride = 65535;

// The picture in options.format:
// - rgb565: alpha over the background, then each channel's low bits cut off (R >> 3,
//   G >> 2, B >> 3) or dithered, words little-endian;
// - rgb565a8: the same words of the pixels' own colours, then the alpha plane;
// - rgb888, xrgb8888: alpha over the background, bytes B, G, R (and 0xFF);
// - argb8888: bytes B, G, R, A;
// - l8: alpha over the background, then LuminanceL8;
// - a8: the alpha;
// - i1, i2, i4, i8: PaletteFor's palette, then the indices from the most significant bit.
// Alpha over the background: out = (c * a + b * (255 - a) + 127) / 255 per channel.
// Throws LvglError for an empty picture or, unless options.any_size, one larger than
// kMaxSide or kMaxStride allow.
Image PackImage(const RgbaPicture& picture, const PackOptions& options);

// The grey level of l8, by the rule of LVGL's converter: the sRGB channels made
// linear, weighted 0.2126, 0.7152, 0.0722 (Rec. 709), the sum made sRGB again, times
// 255. LVGL's converter then cuts off the fraction, which turns white into 254; here it
// is rounded to the nearest level, so that white stays 255 and black 0.
std::uint8_t LuminanceL8(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace kelvane::lvgl
