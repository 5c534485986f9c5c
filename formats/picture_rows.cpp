/*
 * Collects a picture's rows into a FullPicture in any order. The pixel vector grows only down to
 * the lowest row asked for so far, and new pixels take the fill colour. Finish grows it to the
 * last row, so rows never written come out as fill.
 */
#include "picture_rows.h"

#include <algorithm>

#include "memory_budget.h"

namespace kelvane {

PictureRows::PictureRows(int width, int height, TColor fill, std::int64_t pixels_held) : fill_(fill) {
  picture_.width = width;
  picture_.height = height;
  const std::int64_t whole = std::int64_t(width) * height;
  // The whole picture is charged up front, though less is reserved at first.
  ReserveMemory(std::uint64_t(whole) * sizeof(TColor));  // Finish holds all of it
  // The first reservation is at least one row and at most the whole picture. For example width
  // 100, height 50 and pixels_held 20 reserve 100.
  picture_.pixels.reserve(std::size_t(std::clamp<std::int64_t>(pixels_held, width, whole)));
}

TColor* PictureRows::Row(int y) {
  auto& pixels = picture_.pixels;
  const std::size_t width = std::size_t(picture_.width);
  const std::size_t needed = (std::size_t(y) + 1) * width;
  if (needed > pixels.size()) {
    if (needed > pixels.capacity()) {
      const std::size_t whole = std::size_t(picture_.height) * width;
      // Doubling is capped at the whole picture. For example capacity 300, width 100, height 10
      // and y 3 give min(1000, max(400, 600)) = 600. Growing moves the pixels, so a pointer from
      // an earlier Row is valid only until a call that grows them.
      pixels.reserve(std::min(whole, std::max(needed, 2 * pixels.capacity())));
    }
    pixels.resize(needed, fill_);
  }
  return pixels.data() + std::size_t(y) * width;
}

FullPicture PictureRows::Finish() {
  // Fills every row below the lowest one asked for.
  Row(picture_.height - 1);
  return std::move(picture_);
}

}  // namespace kelvane
