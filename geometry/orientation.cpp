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

CameraOrientation OrientationOf(Rotation rotation) {
  switch (rotation) {
    case Rotation::Clockwise90:
      return CameraOrientation::Rotate90;
    case Rotation::Clockwise180:
      return CameraOrientation::Rotate180;
    case Rotation::Clockwise270:
      break;
  }
  return CameraOrientation::Rotate270;
}

CameraOrientation OrientationOf(FlipDirection flip) {
  return flip == FlipDirection::Horizontal ? CameraOrientation::MirrorHorizontal : CameraOrientation::MirrorVertical;
}

RgbaPicture Rotated(const RgbaPicture& picture, Rotation rotation) { return Oriented(picture, OrientationOf(rotation)); }

RgbaPicture Flipped(const RgbaPicture& picture, FlipDirection flip) { return Oriented(picture, OrientationOf(flip)); }

namespace {

// An orientation as where an output pixel (x, y) comes from in the stored picture of
// w x h: (a, b) = swap ? (y, x) : (x, y), then a becomes w - 1 - a when mirror_a, and b
// becomes h - 1 - b when mirror_b.
struct Mapping {
  bool swap;
  bool mirror_a;
  bool mirror_b;
};

// Indexed by the tag's value less 1; the comments in Oriented give the same sources.
constexpr Mapping kMappings[8] = {
    {false, false, false},  // Normal
    {false, true, false},   // MirrorHorizontal
    {false, true, true},    // Rotate180
    {false, false, true},   // MirrorVertical
    {true, false, false},   // Transpose
    {true, false, true},    // Rotate90
    {true, true, true},     // Transverse
    {true, true, false},    // Rotate270
};

Mapping MappingOf(CameraOrientation orientation) { return kMappings[int(orientation) - 1]; }

}  // namespace

CameraOrientation Followed(CameraOrientation first, CameraOrientation second) {
  // Output pixel p of second comes from first's output at second's mapping of p, which
  // comes from the stored picture at first's mapping of that. A swap by first moves
  // second's mirrors to the other axis; mirrors and swaps each cancel in pairs.
  const Mapping f = MappingOf(first);
  const Mapping s = MappingOf(second);
  const Mapping both{f.swap != s.swap, f.mirror_a != (f.swap ? s.mirror_b : s.mirror_a),
                     f.mirror_b != (f.swap ? s.mirror_a : s.mirror_b)};
  for (int value = 1; value <= 8; ++value) {
    const Mapping m = kMappings[value - 1];
    if (m.swap == both.swap && m.mirror_a == both.mirror_a && m.mirror_b == both.mirror_b) {
      return CameraOrientation(value);
    }
  }
  return CameraOrientation::Normal;  // not reached: the eight mappings are all there are
}

void OrientedRow(std::span<const Rgba8* const> rows, int width, CameraOrientation orientation, int y,
                 std::span<Rgba8> out) {
  const Mapping m = MappingOf(orientation);
  const int height = int(rows.size());
  for (int x = 0; x < int(out.size()); ++x) {
    const int a = m.swap ? y : x;
    const int b = m.swap ? x : y;
    out[std::size_t(x)] = rows[std::size_t(m.mirror_b ? height - 1 - b : b)][m.mirror_a ? width - 1 - a : a];
  }
}

void CheckCrop(const CropRectangle& crop, int width, int height) {
  const std::string asked = std::to_string(crop.x) + "," + std::to_string(crop.y) + "," +
                            std::to_string(crop.width) + "," + std::to_string(crop.height);
  if (crop.width < 1 || crop.height < 1) throw Error("The crop " + asked + " is empty");
  if (crop.x < 0 || crop.y < 0 || std::int64_t(crop.x) + crop.width > width ||
      std::int64_t(crop.y) + crop.height > height) {
    throw Error("The crop " + asked + " does not lie inside the picture of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels");
  }
}

RgbaPicture Cropped(const RgbaPicture& picture, const CropRectangle& crop) {
  CheckCrop(crop, picture.width, picture.height);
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
