#include "panel_packing.h"

#include <utility>

#include "lvgl_error.h"
#include "packing.h"
#include "palette.h"

namespace kelvane::panel {

namespace {

lvgl::Image Packed(const RgbaPicture& picture, lvgl::ColorFormat format, const PanelPackOptions& options) {
  lvgl::PackOptions pack;
  pack.format = format;
  pack.background = options.background;
  pack.dither = options.dither;
  pack.any_size = true;
  return lvgl::PackImage(picture, pack);
}

// A picture of the pixels that data holds bytes_per_pixel bytes each, grey (one byte) or
// B, G, R: what l8 and rgb888 packed, as opaque pixels again.
RgbaPicture Unpacked(const lvgl::Image& image, int bytes_per_pixel) {
  RgbaPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.reserve(std::size_t(image.width) * std::size_t(image.height));
  for (std::size_t i = 0; i + std::size_t(bytes_per_pixel) <= image.data.size(); i += std::size_t(bytes_per_pixel)) {
    const std::uint8_t* p = &image.data[i];
    picture.pixels.push_back(bytes_per_pixel == 1 ? Rgba8{p[0], p[0], p[0], 255} : Rgba8{p[2], p[1], p[0], 255});
  }
  return picture;
}

// RGB332 codes of opaque pixels: each channel's high bits, or the index of the nearest
// of the 256 colours whose codes they are (low bits zero) with the error diffused.
std::vector<std::uint8_t> Rgb332Codes(const RgbaPicture& flat, bool dither) {
  std::vector<std::uint8_t> codes;
  if (!dither) {
    codes.reserve(flat.pixels.size());
    for (const Rgba8& p : flat.pixels) codes.push_back(std::uint8_t((p.r & 0xE0) | (p.g >> 5) << 2 | p.b >> 6));
    return codes;
  }
  std::vector<Rgba8> colours;
  for (int code = 0; code < 256; ++code) {
    colours.push_back(Rgba8{std::uint8_t(code & 0xE0), std::uint8_t((code >> 2 & 7) << 5), std::uint8_t((code & 3) << 6), 255});
  }
  return lvgl::PaletteIndices(flat, colours, true);
}

// 1 for a light pixel of grey, 0 for a dark one: grey threshold and up is light, or with
// dither the nearer of black and white with the error diffused.
std::vector<std::uint8_t> MonoBits(const RgbaPicture& grey, bool dither, int threshold) {
  if (dither) return lvgl::PaletteIndices(grey, {Rgba8{0, 0, 0, 255}, Rgba8{255, 255, 255, 255}}, true);
  std::vector<std::uint8_t> bits;
  bits.reserve(grey.pixels.size());
  for (const Rgba8& p : grey.pixels) bits.push_back(p.r >= threshold ? 1 : 0);
  return bits;
}

void PackMono(const std::vector<std::uint8_t>& bits, bool invert, MonoLayout layout, PanelImage& image) {
  const std::size_t width = std::size_t(image.width), height = std::size_t(image.height);
  const auto lit = [&](std::size_t x, std::size_t y) { return (bits[y * width + x] != 0) != invert; };
  if (layout == MonoLayout::pages) {
    const std::size_t pages = (height + 7) / 8;
    image.pixels.assign(pages * width, 0);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        if (lit(x, y)) image.pixels[y / 8 * width + x] |= std::uint8_t(1u << (y % 8));
      }
    }
    image.planes = {{width, pages}};
    return;
  }
  const std::size_t stride = (width + 7) / 8;
  image.pixels.assign(stride * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      if (!lit(x, y)) continue;
      const unsigned bit = layout == MonoLayout::rows ? 7 - x % 8 : x % 8;
      image.pixels[y * stride + x / 8] |= std::uint8_t(1u << bit);
    }
  }
  image.planes = {{stride, height}};
}

}  // namespace

PanelImage PackPanel(const RgbaPicture& picture, const PanelPackOptions& options) {
  const PanelFormat format = options.panel.format;
  PanelImage image;
  image.format = format;
  image.width = picture.width;
  image.height = picture.height;
  const std::size_t width = std::size_t(picture.width), height = std::size_t(picture.height);

  if (const std::optional<lvgl::ColorFormat> lvgl_format = InfoOf(format).lvgl) {
    lvgl::Image packed = Packed(picture, *lvgl_format, options);
    const std::size_t palette_bytes = std::size_t(lvgl::InfoOf(*lvgl_format).palette_entries) * 4;
    image.palette.assign(packed.data.begin(), packed.data.begin() + std::ptrdiff_t(palette_bytes));
    packed.data.erase(packed.data.begin(), packed.data.begin() + std::ptrdiff_t(palette_bytes));
    image.pixels = std::move(packed.data);
    image.planes = {{std::size_t(packed.stride), height}};
    if (format == PanelFormat::rgb565a8) image.planes.push_back({width, height});
    return image;
  }
  switch (format) {
    case PanelFormat::bgr565: {
      // Red and blue have 5 bits each and are truncated or dithered alike, each channel
      // on its own: RGB565 of the swapped picture is BGR565 of the picture.
      RgbaPicture swapped = picture;
      for (Rgba8& p : swapped.pixels) std::swap(p.r, p.b);
      PanelPackOptions swapped_options = options;
      std::swap(swapped_options.background.r, swapped_options.background.b);
      image.pixels = Packed(swapped, lvgl::ColorFormat::rgb565, swapped_options).data;
      image.planes = {{2 * width, height}};
      break;
    }
    case PanelFormat::rgb332: {
      PanelPackOptions flat_options = options;
      flat_options.dither = false;
      image.pixels = Rgb332Codes(Unpacked(Packed(picture, lvgl::ColorFormat::rgb888, flat_options), 3), options.dither);
      image.planes = {{width, height}};
      break;
    }
    case PanelFormat::mono: {
      PanelPackOptions grey_options = options;
      grey_options.dither = false;
      const RgbaPicture grey = Unpacked(Packed(picture, lvgl::ColorFormat::l8, grey_options), 1);
      PackMono(MonoBits(grey, options.dither, options.panel.threshold), options.panel.invert, options.panel.layout, image);
      break;
    }
    default:
      break;  // LVGL's formats, above
  }
  return image;
}

std::vector<std::uint8_t> RawBytes(const PanelImage& image, bool big_endian) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(image.palette.size() + image.pixels.size());
  bytes.insert(bytes.end(), image.palette.begin(), image.palette.end());
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  if (big_endian && InfoOf(image.format).words) {
    for (std::size_t i = image.palette.size(); i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  return bytes;
}

}  // namespace kelvane::panel
