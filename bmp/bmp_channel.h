#pragma once
// One colour channel of a 16- or 32-bit BMP pixel, given by its bit mask.

#include <bit>
#include <cstdint>

namespace kelvane {

class BmpChannel {
 public:
  BmpChannel() = default;
  // The bits from the mask's lowest set bit to its highest make up the channel.
  explicit BmpChannel(std::uint32_t mask)
      : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), width_(std::bit_width(mask >> shift_)) {}

  // The channel's level in a pixel, as 8 bits. Narrower channels are widened by
  // repeating their bits below themselves, so that a full channel reads 255 and black
  // stays 0 (5 bits v become (v << 3) | (v >> 2)); wider ones keep their top 8 bits.
  std::uint8_t Level(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & mask_) >> shift_;
    if (width_ >= 8) return std::uint8_t(v >> (width_ - 8));
    if (width_ == 0) return 0;
    std::uint32_t level = v << (8 - width_);
    for (int filled = width_; filled < 8; filled *= 2) level |= level >> filled;
    return std::uint8_t(level);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  int width_ = 0;
};

}  // namespace kelvane
