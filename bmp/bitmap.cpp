/*
 * Gives the bitmap new sizes with zeroed, black pixel memory: Resize clamps negative sizes to 0
 * and hands the calloc'd memory to Take, which replaces the old pixels.
 */
#include "bitmap.h"

#include <utility>

#include "errors.h"

namespace kelvane {

void Bitmap::Resize(int width, int height) {
  const int w = width < 0 ? 0 : width;
  const int h = height < 0 ? 0 : height;
  const std::size_t count = std::size_t(w) * std::size_t(h);
  Pixels pixels(count == 0 ? nullptr : static_cast<TColor*>(std::calloc(count, sizeof(TColor))));
  // A null pointer counts as failure only when pixels were asked for.
  if (count > 0 && !pixels) throw OutOfResources();
  Take(w, h, std::move(pixels), false);
}

void Bitmap::Take(int width, int height, Pixels pixels, bool cut_short) {
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  cut_short_ = cut_short;
}

void Bitmap::SetWidth(int width) { Resize(width, height_); }
void Bitmap::SetHeight(int height) { Resize(width_, height); }

}  // namespace kelvane
