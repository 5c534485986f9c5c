#include "bitmap.h"

namespace kelvane {

void Bitmap::Resize(int width, int height) {
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
  pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
}

void Bitmap::SetWidth(int width) { Resize(width, height_); }
void Bitmap::SetHeight(int height) { Resize(width_, height); }

}  // namespace kelvane
