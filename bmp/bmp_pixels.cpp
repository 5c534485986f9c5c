// Pixel data to colour values: one decoder per depth for stored rows, and the dispatch
// to the run-length decoder.
#include "bmp_pixels.h"

#include <algorithm>
#include <cstdint>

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

// Stored rows, top row first whichever way the file stores them: each row is read from
// where it lies, and only as far as the window's columns need.
bool DecodeRows(const BmpHeader& h, BmpInput& data, BmpRowSink& sink, BmpRowSink::Window window) {
  const Channels channels{BmpChannel(h.masks[0]), BmpChannel(h.masks[1]), BmpChannel(h.masks[2])};
  const std::uint64_t stride = std::uint64_t(h.Stride());
  const std::size_t wanted = std::size_t((std::int64_t(window.width) * h.bits_per_pixel + 7) / 8);
  // The data holds every pixel when it reaches the last pixel of the last stored row.
  bool cut_short = h.pixel_end - h.pixel_start < (std::uint64_t(h.height) - 1) * stride + std::uint64_t(h.RowBytes());
  for (int y = 0; y < window.height; ++y) {
    const std::uint64_t stored = h.top_down ? std::uint64_t(y) : std::uint64_t(h.height - 1 - y);
    const std::uint64_t at = h.pixel_start + stored * stride;
    if (at >= h.pixel_end) continue;
    const Row row = data.At(at, wanted);
    if (row.size() < std::min<std::uint64_t>(wanted, h.pixel_end - at)) cut_short = true;  // the file shrank
    const int count = int(std::min<std::int64_t>(window.width, std::int64_t(row.size()) * 8 / h.bits_per_pixel));
    if (count == 0) continue;
    if (h.bits_per_pixel == 24 && sink.TakeBgrRow(y, row.data(), count)) continue;
    TColor* out = sink.Row(y);
    switch (h.bits_per_pixel) {
      case 1:
      case 4:
      case 8: IndexedRow(row, h.bits_per_pixel, h, out, count); break;
      case 16: Row16(row, channels, out, count); break;
      case 24: Row24(row, out, count); break;
      case 32: Row32(row, channels, out, count); break;
    }
  }
  return cut_short;
}

}  // namespace

bool DecodeBmpPixels(const BmpHeader& header, BmpInput& input, BmpRowSink& sink) {
  BmpRowSink::Window window = sink.Start(header.width, header.height);
  window.width = std::clamp(window.width, 0, header.width);
  window.height = std::clamp(window.height, 0, header.height);
  if (header.width == 0 || header.height == 0) return false;
  switch (header.compression) {
    case BmpCompression::kRle8:
    case BmpCompression::kRle4: return DecodeBmpRle(header, input, sink, window);
    case BmpCompression::kRgb:
    case BmpCompression::kBitFields: break;
  }
  return DecodeRows(header, input, sink, window);
}

bool DecodeBmp(BmpInput& input, BmpRowSink& sink) {
  const BmpHeader header = ParseBmpHeader(input);
  if (header.empty) {
    sink.Start(0, 0);
    return false;
  }
  return DecodeBmpPixels(header, input, sink);
}

}  // namespace kelvane
