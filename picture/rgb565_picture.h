#pragma once
// A picture as RGB565 words at its full size, as the converter's firmware formats
// (raw RGB565, C header) hold it, and the byte orders those formats come in.

#include <cstdint>
#include <vector>

#include "full_picture.h"

namespace kelvane {

// The order of a word's two bytes in a file: Little is the ANI files' order (low byte
// first); Big puts the high byte first, as many display controllers on SPI take it.
enum class ByteOrder { Little, Big };

struct Rgb565Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> words;  // width * height words, top row first, in the CPU's order
};

// True when words holds width * height words, neither size negative: what the writers
// of the firmware formats require of a picture.
bool HoldsItsSize(const Rgb565Picture& picture);

// Each colour to its word by the window's rule: the low bits are cut off (R5 = red div
// 8, G6 = green div 4, B5 = blue div 8).
Rgb565Picture TruncateToRgb565(const FullPicture& picture);

// Each word to its colour value, as the ANI reader reads it.
FullPicture ColorsOf(const Rgb565Picture& picture);

}  // namespace kelvane
