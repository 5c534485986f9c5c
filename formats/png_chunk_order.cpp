#include "png_chunk_order.h"

#include <algorithm>
#include <cstring>

namespace kelvane {

void PngChunkOrder::Take(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && !ended_ && fault_ == nullptr) {
    if (skip_ > 0) {
      const std::size_t n = std::size_t(std::min<std::uint64_t>(skip_, bytes.size() - at));
      skip_ -= n;
      at += n;
      continue;
    }
    header_[header_bytes_++] = bytes[at++];
    if (header_bytes_ < sizeof header_) continue;
    header_bytes_ = 0;
    const std::uint32_t length = std::uint32_t(header_[0]) << 24 | std::uint32_t(header_[1]) << 16 |
                                 std::uint32_t(header_[2]) << 8 | header_[3];
    const std::uint8_t* type = header_ + 4;
    if (std::memcmp(type, "PLTE", 4) == 0) {
      if (data_) {
        fault_ = "a PLTE chunk after the image data";
      } else if (palette_) {
        fault_ = "more than one PLTE chunk";
      }
      palette_ = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      data_ = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended_ = true;
    }
    skip_ = std::uint64_t(length) + 4;
  }
}

}  // namespace kelvane
