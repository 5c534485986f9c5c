// Pixel data to colour values: one decoder per depth for stored rows, and the dispatch
// to the run-length decoder.
#include "bmp_pixels.h"

#include <algorithm>
#include <cstdint>

#include "bmp_byte_reader.h"
#include "bmp_channel.h"
#include "bmp_rle.h"

namespace kelvane {

namespace {

// Each decoder turns the first `count` pixels of a stored row into colours; the row's
// bytes hold at least that many.
using Row = std::span<const std::uint8_t>;

void IndexedRow(Row row, int bits, const BmpHeader& h, TColor* out, int count) {
  // The leftmost pixel sits in the highest bits of the first byte.
  const int per_byte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (int x = 0; x < count; ++x) {
    const int shift = 8 - bits * (x % per_byte + 1);
    out[x] = h.palette[(row[std::size_t(x / per_byte)] >> shift) & mask];
  }
}

struct Channels {
  BmpChannel red, green, blue;
  TColor Of(std::uint32_t pixel) const { return RGB(red.Level(pixel), green.Level(pixel), blue.Level(pixel)); }
};

void Row16(Row row, const Channels& c, TColor* out, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row.data() + 2 * std::size_t(x);
    out[x] = c.Of(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8));
  }
}

void Row24(Row row, TColor* out, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row.data() + 3 * std::size_t(x);
    out[x] = RGB(p[2], p[1], p[0]);
  }
}

void Row32(Row row, const Channels& c, TColor* out, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row.data() + 4 * std::size_t(x);
    out[x] = c.Of(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                  (std::uint32_t(p[3]) << 24));
  }
}

void DecodeRows(const BmpHeader& h, std::span<TColor> pixels) {
  const Channels channels{BmpChannel(h.masks[0]), BmpChannel(h.masks[1]), BmpChannel(h.masks[2])};
  const std::int64_t stride = h.Stride();
  const std::int64_t first = h.top_down ? 0 : h.height - 1;
  const std::int64_t step = h.top_down ? 1 : -1;
  BmpByteReader data(h.pixel_data);
  for (std::int64_t i = 0; i < h.height && data.Remaining() > 0; ++i) {
    const Row row = data.TakeAtMost(std::uint64_t(stride));
    const int count = int(std::min<std::int64_t>(h.width, std::int64_t(row.size()) * 8 / h.bits_per_pixel));
    TColor* out = pixels.data() + (first + i * step) * h.width;
    switch (h.bits_per_pixel) {
      case 1:
      case 4:
      case 8: IndexedRow(row, h.bits_per_pixel, h, out, count); break;
      case 16: Row16(row, channels, out, count); break;
      case 24: Row24(row, out, count); break;
      case 32: Row32(row, channels, out, count); break;
    }
  }
}

}  // namespace

void DecodeBmpPixels(const BmpHeader& header, std::span<TColor> pixels) {
  if (pixels.empty()) return;
  switch (header.compression) {
    case BmpCompression::kRle8:
    case BmpCompression::kRle4: DecodeBmpRle(header, pixels); break;
    case BmpCompression::kRgb:
    case BmpCompression::kBitFields: DecodeRows(header, pixels); break;
  }
}

}  // namespace kelvane
