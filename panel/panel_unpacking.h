#pragma once
// Raw files in the panel colour formats read back: the bytes that RawBytes writes, as
// the pixels a display shows from them. The one reading of these bytes, for raw sources
// (--from raw) and for a look at an output before it is written.

#include <cstdint>
#include <optional>
#include <span>

#include "panel_formats.h"
#include "rgba.h"

namespace kelvane::panel {

// How a raw file of a format lies: a palette, then groups of rows, each group the same
// number of bytes (a row, or a page of 8 rows of mono in pages; rgb565a8's row of words
// and its row of alpha count as one row of 3 bytes a pixel).
struct RawLayout {
  std::uint64_t palette_bytes = 0;
  std::uint64_t group_bytes = 0;  // of one group of rows
  int group_rows = 1;             // rows in a group
};

// The layout of a raw file in settings' format with rows of width pixels (1 or more).
RawLayout RawLayoutOf(const PanelSettings& settings, std::int64_t width);

// The height of the picture in a raw file of file_bytes bytes in settings' format with
// rows of width pixels (1 or more): as many rows as it holds after the palette, 8 a page
// for mono in pages; nullopt when it does not end where a row (or a page) does.
std::optional<std::uint64_t> RawHeight(const PanelSettings& settings, std::int64_t width, std::uint64_t file_bytes);

// The bytes of a raw file of width x height pixels in settings' format.
std::uint64_t RawFileBytes(const PanelSettings& settings, std::int64_t width, std::int64_t height);

// The picture in the bytes of a raw file of width x height pixels in settings' format,
// words high byte first when big_endian (rgb565, bgr565). RGB565 and BGR565 words are
// widened as the program widens every RGB565 word (level * 8, level * 4: 0xFFFF is
// 248, 252, 248); rgb332's channels by repeating their bits (0xFF is white); mono's light
// pixels are white and dark ones black; a8 is black of the byte's opacity, as LVGL draws
// it without a colour of its own; the other LVGL formats as lvgl::UnpackImage reads them.
// Pixels outside the picture in mono's padding and last page are not read. Throws
// lvgl::LvglError when bytes is not the size of such a file, or width x height holds no
// pixel.
RgbaPicture UnpackRaw(std::span<const std::uint8_t> bytes, const PanelSettings& settings, bool big_endian, int width,
                      int height);

}  // namespace kelvane::panel
