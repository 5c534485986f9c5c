#include "orientation.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"

namespace kelvane {

RgbaPicture Oriented(const RgbaPicture& picture, CameraOrientation orientation) {
  const std::ptrdiff_t w = picture.width;
  const std::ptrdiff_t h = picture.height;
  // Output pixel (x, y) is the source's pixel at index start + x * x_step + y * y_step.
  std::ptrdiff_t start = 0;
  std::ptrdiff_t x_step = 1;
  std::ptrdiff_t y_step = w;
  bool sides_swap = false;
  switch (orientation) {
    case CameraOrientation::Normal:
      break;
    case CameraOrientation::MirrorHorizontal:  // source (w-1-x, y)
      start = w - 1, x_step = -1, y_step = w;
      break;
    case CameraOrientation::Rotate180:  // source (w-1-x, h-1-y)
      start = (h - 1) * w + w - 1, x_step = -1, y_step = -w;
      break;
    case CameraOrientation::MirrorVertical:  // source (x, h-1-y)
      start = (h - 1) * w, x_step = 1, y_step = -w;
      break;
    case CameraOrientation::Transpose:  // source (y, x)
      start = 0, x_step = w, y_step = 1, sides_swap = true;
      break;
    case CameraOrientation::Rotate90:  // source (y, h-1-x)
      start = (h - 1) * w, x_step = -w, y_step = 1, sides_swap = true;
      break;
    case CameraOrientation::Transverse:  // source (w-1-y, h-1-x)
      start = (h - 1) * w + w - 1, x_step = -w, y_step = -1, sides_swap = true;
      break;
    case CameraOrientation::Rotate270:  // source (w-1-y, x)
      start = w - 1, x_step = w, y_step = -1, sides_swap = true;
      break;
  }
  RgbaPicture out;
  out.width = sides_swap ? picture.height : picture.width;
  out.height = sides_swap ? picture.width : picture.height;
  if (out.width == 0 || out.height == 0) return out;
  out.pixels.resize(picture.pixels.size());
  Rgba8* target = out.pixels.data();
  for (int y = 0; y < out.height; ++y) {
    std::ptrdiff_t from = start + y * y_step;
    for (int x = 0; x < out.width; ++x, from += x_step) *target++ = picture.pixels[std::size_t(from)];
  }
  return out;
}

RgbaPicture Rotated(const RgbaPicture& picture, Rotation rotation) {
  switch (rotation) {
    case Rotation::Clockwise90:
      return Oriented(picture, CameraOrientation::Rotate90);
    case Rotation::Clockwise180:
      return Oriented(picture, CameraOrientation::Rotate180);
    case Rotation::Clockwise270:
      break;
  }
  return Oriented(picture, CameraOrientation::Rotate270);
}

RgbaPicture Flipped(const RgbaPicture& picture, FlipDirection flip) {
  return Oriented(picture, flip == FlipDirection::Horizontal ? CameraOrientation::MirrorHorizontal
                                                             : CameraOrientation::MirrorVertical);
}

RgbaPicture Cropped(const RgbaPicture& picture, const CropRectangle& crop) {
  const std::string asked = std::to_string(crop.x) + "," + std::to_string(crop.y) + "," +
                            std::to_string(crop.width) + "," + std::to_string(crop.height);
  if (crop.width < 1 || crop.height < 1) throw Error("The crop " + asked + " is empty");
  if (crop.x < 0 || crop.y < 0 || std::int64_t(crop.x) + crop.width > picture.width ||
      std::int64_t(crop.y) + crop.height > picture.height) {
    throw Error("The crop " + asked + " does not lie inside the picture of " + std::to_string(picture.width) +
                " x " + std::to_string(picture.height) + " pixels");
  }
  RgbaPicture out;
  out.width = crop.width;
  out.height = crop.height;
  out.pixels.reserve(std::size_t(crop.width) * std::size_t(crop.height));
  for (int y = crop.y; y < crop.y + crop.height; ++y) {
    const auto row = picture.Row(y).subspan(std::size_t(crop.x), std::size_t(crop.width));
    out.pixels.insert(out.pixels.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace kelvane
