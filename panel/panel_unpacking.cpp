/*
 * Turns raw panel-format files back into opaque or alpha-carrying RGBA pictures. RawLayoutOf
 * describes a file as an optional palette plus repeated groups of rows. From that, RawHeight
 * infers a height from a file's size and RawFileBytes gives the exact size expected. UnpackRaw
 * insists on that exact size, decodes the 16-bit, RGB332 and mono formats itself, and hands the
 * other LVGL formats to lvgl::UnpackImage.
 */
#include "panel_unpacking.h"

#include <utility>
#include <vector>

#include "bin_file.h"
#include "lvgl_error.h"
#include "rgb565.h"

namespace kelvane::panel {

namespace {

Rgba8 FromWord(std::uint16_t word, std::uint8_t alpha) {
  const TColor c = Rgb565().ColorOf(word);
  return {RedOf(c), GreenOf(c), BlueOf(c), alpha};
}

// A channel of bits bits widened to 8 by repeating its bits, so that the lowest level is
// 0 and the highest 255.
std::uint8_t Widened(unsigned level, int bits) {
  unsigned out = 0;
  // The level's bits are repeated downward until all 8 bits are filled. With 3 bits, level 5 (101)
  // gives 160 | 20 | 2 = 182, and level 7 gives 255. With 2 bits, level 3 gives 192 | 48 | 12 | 3
  // = 255.
  for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? level << shift : level >> -shift;
  return std::uint8_t(out);
}

std::uint16_t WordAt(const std::uint8_t* at, bool big_endian) {
  return big_endian ? std::uint16_t(at[0] << 8 | at[1]) : std::uint16_t(at[0] | at[1] << 8);
}

}  // namespace

RawLayout RawLayoutOf(const PanelSettings& settings, std::int64_t width) {
  RawLayout layout;
  const std::uint64_t w = std::uint64_t(width);
  switch (settings.format) {
    // Only mono in pages sets group_rows; every other case keeps the struct's default.
    case PanelFormat::bgr565: layout.group_bytes = 2 * w; break;
    case PanelFormat::rgb332: layout.group_bytes = w; break;
    case PanelFormat::mono:
      if (settings.layout == MonoLayout::pages) {
        layout.group_bytes = w;
        layout.group_rows = 8;
      } else {
        // Each row is padded to whole bytes, so width 10 takes 2 bytes a row.
        layout.group_bytes = (w + 7) / 8;
      }
      break;
    // A row's 2-byte word plus one alpha byte: the two planes lie apart in the file, but the total
    // size comes out the same.
    case PanelFormat::rgb565a8: layout.group_bytes = 3 * w; break;
    default: {
      // Only LVGL formats reach here, so the optional is set; the palette bytes count ahead of the
      // rows.
      const lvgl::ColorFormat format = *InfoOf(settings.format).lvgl;
      layout.palette_bytes = std::uint64_t(lvgl::InfoOf(format).palette_entries) * 4;
      layout.group_bytes = std::uint64_t(lvgl::RowBytes(format, width));
      break;
    }
  }
  return layout;
}

std::optional<std::uint64_t> RawHeight(const PanelSettings& settings, std::int64_t width, std::uint64_t file_bytes) {
  const RawLayout layout = RawLayoutOf(settings, width);
  // The file must hold the palette plus a whole number of groups. For mono pages the result is a
  // multiple of 8, because padding rows in the last page cannot be told from real ones: 1024 bytes
  // at width 128 give 8 pages, or 64 rows.
  if (file_bytes < layout.palette_bytes || (file_bytes - layout.palette_bytes) % layout.group_bytes != 0) return std::nullopt;
  return (file_bytes - layout.palette_bytes) / layout.group_bytes * std::uint64_t(layout.group_rows);
}

std::uint64_t RawFileBytes(const PanelSettings& settings, std::int64_t width, std::int64_t height) {
  const RawLayout layout = RawLayoutOf(settings, width);
  // Heights round up to whole groups, so 20 rows in pages at width 128 take 3 pages, or 384 bytes.
  const std::uint64_t groups = (std::uint64_t(height) + std::uint64_t(layout.group_rows) - 1) / std::uint64_t(layout.group_rows);
  return layout.palette_bytes + groups * layout.group_bytes;
}

RgbaPicture UnpackRaw(std::span<const std::uint8_t> bytes, const PanelSettings& settings, bool big_endian, int width,
                      int height) {
  const PanelFormatInfo& info = InfoOf(settings.format);
  if (width < 1 || height < 1) throw lvgl::LvglError("the picture has no pixels");
  const std::uint64_t expected = RawFileBytes(settings, width, height);
  // Files that are short or too long are both refused, and the message gives both byte counts.
  if (bytes.size() != expected) {
    throw lvgl::LvglError("it holds " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(expected) +
                          " bytes of " + std::to_string(width) + " x " + std::to_string(height) + " pixels in " +
                          info.name);
  }
  const std::size_t w = std::size_t(width), h = std::size_t(height);
  RgbaPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(w * h);
  Rgba8* out = picture.pixels.data();
  switch (settings.format) {
    case PanelFormat::rgb565:
    case PanelFormat::bgr565:
      for (std::size_t i = 0; i < w * h; ++i) {
        out[i] = FromWord(WordAt(&bytes[2 * i], big_endian), 255);
        // bgr565 is decoded as rgb565 and then red and blue are swapped, mirroring how PackPanel
        // makes it.
        if (settings.format == PanelFormat::bgr565) std::swap(out[i].r, out[i].b);
      }
      return picture;
    case PanelFormat::rgb565a8:
      // The colour words of rgb565a8 are always read low byte first, whatever big_endian says. The
      // alpha plane starts after the 2*w*h bytes of words.
      for (std::size_t i = 0; i < w * h; ++i) out[i] = FromWord(WordAt(&bytes[2 * i], false), bytes[2 * w * h + i]);
      return picture;
    case PanelFormat::rgb332:
      for (std::size_t i = 0; i < w * h; ++i) {
        const unsigned c = bytes[i];
        out[i] = {Widened(c >> 5, 3), Widened(c >> 2 & 7, 3), Widened(c & 3, 2), 255};
      }
      return picture;
    case PanelFormat::mono: {
      // The stride is used only by the two row layouts; pages index by page and column instead.
      const std::size_t stride = (w + 7) / 8;
      for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
          bool bit = false;
          switch (settings.layout) {
            case MonoLayout::rows: bit = bytes[y * stride + x / 8] >> (7 - x % 8) & 1; break;
            case MonoLayout::rows_lsb: bit = bytes[y * stride + x / 8] >> (x % 8) & 1; break;
            case MonoLayout::pages: bit = bytes[y / 8 * w + x] >> (y % 8) & 1; break;
          }
          // A set bit is white unless invert is set, and a clear bit is the reverse; the result is
          // always black or white.
          const std::uint8_t level = bit != settings.invert ? 255 : 0;
          out[y * w + x] = {level, level, level, 255};
        }
      }
      return picture;
    }
    default:
      break;
  }
  lvgl::Image image;
  image.format = *info.lvgl;
  image.width = width;
  image.height = height;
  image.stride = int(lvgl::RowBytes(image.format, width));
  // The bytes are passed on unchanged, palette first for the indexed formats, as RawLayoutOf
  // counted them.
  image.data.assign(bytes.begin(), bytes.end());
  return lvgl::UnpackImage(image);
}

}  // namespace kelvane::panel
