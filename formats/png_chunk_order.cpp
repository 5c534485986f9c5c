#include "png_chunk_order.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace kelvane {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Calls found with each empty eXIf chunk's first byte among the chunks whose first 12
// bytes lie in piece (the file's bytes from base on), from the chunk at next on; leaves
// next at the first chunk that does not.
template <typename Byte, typename Found>
void FindEmptyExif(std::span<Byte> piece, std::uint64_t base, std::uint64_t& next, Found found) {
  while (next >= base && next - base + 12 <= piece.size()) {
    Byte* chunk = piece.data() + (next - base);
    const std::uint32_t length = BigEndian32(chunk);
    if (length == 0 && std::memcmp(chunk + 4, "eXIf", 4) == 0) found(chunk);
    next += 12 + std::uint64_t(length);
  }
}

void RenameChunk(std::uint8_t* chunk) {
  // CRC-32 is linear: over types of the same length, the checksum moves by the
  // difference of the two types' checksums.
  static const std::uint32_t kDifference = std::uint32_t(libdeflate_crc32(0, "eXIf", 4) ^ libdeflate_crc32(0, "eXIF", 4));
  std::memcpy(chunk + 4, "eXIF", 4);
  const std::uint32_t crc = BigEndian32(chunk + 8) ^ kDifference;
  for (int i = 0; i < 4; ++i) chunk[8 + i] = std::uint8_t(crc >> (24 - 8 * i));
}

}  // namespace

bool PngEmptyExif::In(std::span<const std::uint8_t> file) {
  std::uint64_t next = 8;
  bool any = false;
  FindEmptyExif(file, 0, next, [&](const std::uint8_t*) { any = true; });
  return any;
}

void PngEmptyExif::Rename(std::span<std::uint8_t> file) {
  std::uint64_t next = 8;
  FindEmptyExif(file, 0, next, RenameChunk);
}

void PngEmptyExif::Rename(std::span<std::uint8_t> piece, std::uint64_t base) {
  FindEmptyExif(piece, base, next_, RenameChunk);
}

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
