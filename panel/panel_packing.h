#pragma once
// A picture packed into one of the colour formats of raw files and C headers. LVGL's
// formats are packed by lvgl::PackImage, in the bytes of LVGL's images; the others are
// made from what it packs (BGR565 from RGB565 of the picture with red and blue swapped,
// RGB332 from RGB888, mono from L8), so that alpha, dither and grey follow one rule.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel_formats.h"
#include "rgba.h"

namespace kelvane::panel {

struct PanelPackOptions {
  PanelSettings panel;
  // Laid under the pixels of the formats without alpha; its alpha is not used.
  Rgba8 background{0, 0, 0, 255};
  bool dither = false;
};

// The bytes of a picture in a panel format: the palette of the indexed formats, then the
// pixels in planes of rows (rgb565a8: its colours, then its alpha plane; mono in pages:
// a row of the plane is a page of 8 rows).
struct PanelImage {
  struct Plane {
    std::size_t row_bytes = 0;
    std::size_t rows = 0;
  };
  PanelFormat format = PanelFormat::rgb565;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> palette;  // i1 to i8: the entries' bytes B, G, R, A
  std::vector<std::uint8_t> pixels;   // the planes one after the other, words little-endian
  std::vector<Plane> planes;
};

// The picture in options.panel.format:
// - LVGL's formats: as lvgl::PackImage packs them (see there), at any size;
// - bgr565: as rgb565 with red and blue swapped: blue in bits 15-11, red in 4-0;
// - rgb332: alpha over the background, then red in bits 7-5, green in 4-2, blue in 1-0,
//   each channel's low bits cut off, or with dither Floyd-Steinberg error diffusion over
//   the 256 colours (each channel's low bits zero);
// - mono: alpha over the background, then the grey of l8 (lvgl::LuminanceL8); a pixel
//   of grey options.panel.threshold (128 unless --threshold) or more is light, or with dither error diffusion to black and white; a
//   light pixel is a 1 bit, a dark one with invert. The bits lie as layout says; the
//   bits that pad a row or the last page are 0.
// Throws lvgl::LvglError for a picture without pixels.
PanelImage PackPanel(const RgbaPicture& picture, const PanelPackOptions& options);

// The file of a raw picture: the palette, then the pixels, words in the byte order
// (big: each word's high byte first).
std::vector<std::uint8_t> RawBytes(const PanelImage& image, bool big_endian);

}  // namespace kelvane::panel
