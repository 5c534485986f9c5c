/*
 * Resize builds a zeroed buffer before changing any member, so a failed allocation
 * (OutOfResources) leaves the bitmap as it was; negative sizes count as 0.
 */
#include "bitmap.h"

#include <new>

#include "errors.h"

namespace kelvane {

void Bitmap::Resize(int width, int height) {
  std::vector<TColor> pixels;
  const int w = width < 0 ? 0 : width;
  const int h = height < 0 ? 0 : height;
  try {
    pixels.assign(std::size_t(w) * std::size_t(h), 0);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  width_ = w;
  height_ = h;
  pixels_.swap(pixels);
}

// Both clear every pixel.
void Bitmap::SetWidth(int width) { Resize(width, height_); }
void Bitmap::SetHeight(int height) { Resize(width_, height); }

}  // namespace kelvane
