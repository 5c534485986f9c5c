#pragma once
// The headers of the BMP files our bitmap writer makes: a 14-byte file header and a
// 40-byte info header for an uncompressed 24-bit picture, rows stored bottom to top.
// Shared by the bitmap's writer and by writers that produce the same bytes a row at a
// time.

#include <cstdint>

namespace kelvane {

constexpr std::uint32_t kBmpHeadersSize = 14 + 40;

// Bytes a stored row of a 24-bit picture takes: 3 a pixel, padded to 4.
constexpr std::uint64_t Bmp24Stride(int width) { return (std::uint64_t(width) * 3 + 3) / 4 * 4; }

// The whole file's size: headers and rows.
constexpr std::uint64_t Bmp24FileSize(int width, int height) {
  return kBmpHeadersSize + Bmp24Stride(width) * std::uint64_t(height);
}

// Puts both headers of a width x height picture into out[0, kBmpHeadersSize). The file
// size must fit in 32 bits.
void PutBmp24Headers(int width, int height, std::uint8_t* out);

}  // namespace kelvane
