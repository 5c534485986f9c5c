/*
 * Holds one table of the supported colour formats and answers each lookup by scanning it in order:
 * by format, by option name or by header code. The table's order is the order that AllColorFormats
 * and ColorFormatNames give. RowBytes and DataBytes work out data sizes from a format's bits per
 * pixel and its palette.
 */
#include "color_formats.h"

#include <algorithm>

namespace kelvane::lvgl {

namespace {

const std::vector<ColorFormatInfo> kFormats = {
    {ColorFormat::rgb565, "rgb565", "LV_COLOR_FORMAT_RGB565", 16, 0, false},
    {ColorFormat::rgb565a8, "rgb565a8", "LV_COLOR_FORMAT_RGB565A8", 16, 0, true},
    {ColorFormat::rgb888, "rgb888", "LV_COLOR_FORMAT_RGB888", 24, 0, false},
    {ColorFormat::argb8888, "argb8888", "LV_COLOR_FORMAT_ARGB8888", 32, 0, true},
    {ColorFormat::xrgb8888, "xrgb8888", "LV_COLOR_FORMAT_XRGB8888", 32, 0, false},
    {ColorFormat::l8, "l8", "LV_COLOR_FORMAT_L8", 8, 0, false},
    {ColorFormat::a8, "a8", "LV_COLOR_FORMAT_A8", 8, 0, true},
    {ColorFormat::i1, "i1", "LV_COLOR_FORMAT_I1", 1, 2, true},
    {ColorFormat::i2, "i2", "LV_COLOR_FORMAT_I2", 2, 4, true},
    {ColorFormat::i4, "i4", "LV_COLOR_FORMAT_I4", 4, 16, true},
    {ColorFormat::i8, "i8", "LV_COLOR_FORMAT_I8", 8, 256, true},
};

}  // namespace

const std::vector<ColorFormatInfo>& AllColorFormats() { return kFormats; }

const ColorFormatInfo& InfoOf(ColorFormat format) {
  // Every ColorFormat enumerator has a row in kFormats, so the scan finds one.
  return *std::find_if(kFormats.begin(), kFormats.end(), [&](const ColorFormatInfo& f) { return f.format == format; });
}

std::string ColorFormatNames() {
  std::string names;
  for (const ColorFormatInfo& f : kFormats) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

std::optional<ColorFormat> ColorFormatNamed(std::string_view name) {
  for (const ColorFormatInfo& f : kFormats) {
    if (name == f.name) return f.format;
  }
  return std::nullopt;
}

std::optional<ColorFormat> ColorFormatOfCode(std::uint8_t code) {
  for (const ColorFormatInfo& f : kFormats) {
    // A code matches only an enumerator's value; any other byte gives nullopt.
    if (code == std::uint8_t(f.format)) return f.format;
  }
  return std::nullopt;
}

// Rounds a row up to whole bytes: i1 at width 10 gives (10 + 7) / 8 = 2, and rgb888 at width 10
// gives 30.
std::int64_t RowBytes(ColorFormat format, std::int64_t width) { return (width * InfoOf(format).bits + 7) / 8; }

std::int64_t DataBytes(ColorFormat format, std::int64_t height, std::int64_t stride) {
  std::int64_t bytes = std::int64_t(InfoOf(format).palette_entries) * 4 + height * stride;
  // This adds rgb565a8's alpha plane, at stride / 2 bytes a row, one byte per pixel.
  if (format == ColorFormat::rgb565a8) bytes += height * (stride / 2);
  return bytes;
}

}  // namespace kelvane::lvgl
