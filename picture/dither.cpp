#include "dither.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "memory_budget.h"

namespace kelvane {

namespace {

struct Channel {
  int shift;  // of the byte in a colour value
  int bits;   // dropped from a byte: the step between neighbouring levels' colours is 1 << bits
  int top;    // highest level
  int word_shift;  // of the level in a word
};

constexpr Channel kChannels[3] = {{0, 3, 31, 11}, {8, 2, 63, 5}, {16, 3, 31, 0}};

}  // namespace

Rgb565Dither::Rgb565Dither(int width) : width_(std::size_t(width)) {
  for (int c = 0; c < 3; ++c) {
    here_[c].assign(width_ + 2, 0);
    below_[c].assign(width_ + 2, 0);
  }
}

void Rgb565Dither::Row(std::span<const TColor> colors, std::span<std::uint16_t> words) {
  std::fill_n(words.begin(), width_, std::uint16_t{0});
  for (int c = 0; c < 3; ++c) {
    const Channel& ch = kChannels[c];
    std::vector<int>& here = here_[c];
    std::vector<int>& below = below_[c];
    for (std::size_t x = 0; x < width_; ++x) {
      const int byte = int((colors[x] >> ch.shift) & 0xFF);
      // >> on a negative int is floor division by a power of two since C++20.
      const int wanted = std::clamp(byte + ((here[x + 1] + 8) >> 4), 0, 255);
      const int level = std::min(ch.top, (wanted + (1 << (ch.bits - 1))) >> ch.bits);
      const int error = wanted - (level << ch.bits);
      words[x] = std::uint16_t(words[x] | (level << ch.word_shift));
      here[x + 2] += 7 * error;
      below[x] += 3 * error;
      below[x + 1] += 5 * error;
      below[x + 2] += 1 * error;
    }
    std::swap(here, below);
    std::fill(below.begin(), below.end(), 0);
  }
}

Rgb565Picture DitherToRgb565(const FullPicture& picture) {
  Rgb565Picture out;
  out.width = picture.width;
  out.height = picture.height;
  ReserveMemory(picture.pixels.size() * sizeof(std::uint16_t));
  out.words.assign(picture.pixels.size(), 0);
  const std::size_t width = std::size_t(picture.width);
  if (width == 0) return out;
  Rgb565Dither dither(picture.width);
  for (std::size_t y = 0; y < std::size_t(picture.height); ++y) {
    dither.Row(std::span(picture.pixels).subspan(y * width, width), std::span(out.words).subspan(y * width, width));
  }
  return out;
}

}  // namespace kelvane
