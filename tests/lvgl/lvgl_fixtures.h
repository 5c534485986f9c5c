#pragma once
// Pictures for the LVGL tests: PNG files decoded to pixels with their opacity, and
// pictures made in code.

#include <string>

#include "rgba.h"

namespace kelvane::test {

// The PNG file at path as 8-bit RGBA, decoded by libspng; fails the test when it
// cannot be read.
RgbaPicture ReadPngRgba(const std::string& path);

// width x height pixels where every channel changes along both axes and alpha runs
// through 0..255: odd sizes catch row and stride faults, the channels byte order faults.
RgbaPicture Gradient(int width, int height);

// A picture from pixels given row by row.
RgbaPicture PictureOf(int width, int height, std::vector<Rgba8> pixels);

}  // namespace kelvane::test
