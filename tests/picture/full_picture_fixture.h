#pragma once
// Pictures for the tests of the firmware formats.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <vector>

#include "full_picture.h"
#include "rgb565.h"
#include "rgb565_picture.h"

namespace kelvane::test {

// A width x height picture whose colours change along both axes and use every bit of
// every byte, so that a pixel out of place, a swapped channel or a lost low bit shows.
inline FullPicture Gradient(int width, int height) {
  FullPicture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto r = std::uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
      const auto g = std::uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
      const auto b = std::uint8_t((x * 7 + y * 13) ^ (x * y));
      p.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = RGB(r, g, b);
    }
  }
  return p;
}

// The words of the window's rule, through the defining text route.
inline std::vector<std::uint16_t> WordsByText(const FullPicture& p) {
  std::vector<std::uint16_t> words;
  words.reserve(p.pixels.size());
  for (const TColor c : p.pixels) words.push_back(ColorToWordByText(c));
  return words;
}

// True when /dev/full is the device whose every write fails with "No space left on
// device". The machine's other test runs have been seen to put a plain file there for
// a moment; a test then writes nothing to it.
inline bool DiskFullDeviceIsThere() {
  struct stat st {};
  return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 7;
}

}  // namespace kelvane::test
