#pragma once
// Little-endian reads from a BMP file held in memory. Every read of the file goes through
// here; a reader knows how many bytes remain, and running out throws Exhausted rather
// than yielding zeros, so the caller decides what a short file means for the part it was
// reading.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

class BmpByteReader {
 public:
  struct Exhausted {};

  explicit BmpByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool Has(std::uint64_t count) const { return count <= Remaining(); }

  std::uint8_t U8() { return Take(1)[0]; }
  std::uint16_t U16() {
    const auto b = Take(2);
    return std::uint16_t(b[0] | (b[1] << 8));
  }
  std::uint32_t U32() {
    const auto b = Take(4);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
  }
  std::int32_t I32() { return std::int32_t(U32()); }

  // The next count bytes, which must all be there.
  std::span<const std::uint8_t> Take(std::uint64_t count) {
    if (!Has(count)) throw Exhausted{};
    const auto part = bytes_.subspan(pos_, std::size_t(count));
    pos_ += std::size_t(count);
    return part;
  }
  // The next count bytes, or as many as remain.
  std::span<const std::uint8_t> TakeAtMost(std::uint64_t count) {
    return Take(Has(count) ? count : Remaining());
  }
  void Skip(std::uint64_t count) { Take(count); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace kelvane
