#pragma once
// LVGL 9's colour formats that pictures are converted to, with their codes in an image
// header (lv_color_format_t) and the sizes of their data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rgba.h"

namespace kelvane::lvgl {

// The values are LVGL 9's LV_COLOR_FORMAT_* codes.
enum class ColorFormat : std::uint8_t {
  l8 = 0x06,
  i1 = 0x07,
  i2 = 0x08,
  i4 = 0x09,
  i8 = 0x0A,
  a8 = 0x0E,
  rgb888 = 0x0F,
  argb8888 = 0x10,
  xrgb8888 = 0x11,
  rgb565 = 0x12,
  rgb565a8 = 0x14,
};

struct ColorFormatInfo {
  ColorFormat format;
  const char* name;       // as the converter's option takes it: "rgb565a8"
  const char* lvgl_name;  // LVGL 9's enumerator: "LV_COLOR_FORMAT_RGB565A8"
  int bits;               // per pixel in a row of the first plane
  int palette_entries;    // 2^bits for the indexed formats, else 0
  bool keeps_alpha;       // false: transparent pixels are laid over the background
};

const ColorFormatInfo& InfoOf(ColorFormat format);
// Every format, in the order the converter's help lists them.
const std::vector<ColorFormatInfo>& AllColorFormats();
// "rgb565, rgb565a8, ...": the names, for messages.
std::string ColorFormatNames();
std::optional<ColorFormat> ColorFormatNamed(std::string_view name);
std::optional<ColorFormat> ColorFormatOfCode(std::uint8_t code);

// Bytes of one row of width pixels with no padding: LVGL's stride at alignment 1.
std::int64_t RowBytes(ColorFormat format, std::int64_t width);
// Bytes of an image's data: the palette, height rows of stride bytes and, for
// rgb565a8, the alpha plane of height rows of stride / 2 bytes.
std::int64_t DataBytes(ColorFormat format, std::int64_t height, std::int64_t stride);

// A picture in one of LVGL's colour formats, as an image descriptor or a binary image
// holds it: data is the palette (ARGB8888 entries, bytes B, G, R, A), then the rows top
// to bottom, stride bytes each, then for rgb565a8 the alpha plane. Multi-byte pixels are
// little-endian, sub-byte indices packed from the most significant bit.
struct Image {
  ColorFormat format = ColorFormat::rgb565;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> data;
};

}  // namespace kelvane::lvgl
