// Pixel data to colour values: one decoder per depth for stored rows, and the dispatch
// to the run-length decoder.
#include "bmp_pixels.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp_channel.h"
#include "bmp_embedded.h"
#include "bmp_rle.h"
#include "errors.h"
#include "picture_rows.h"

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

// Pixels with alpha are laid over the background by the blend every reader of the
// program uses (Over), so that a BMP with alpha gives what the same picture gives as a
// PNG file.
struct Channels {
  BmpChannel red, green, blue, alpha;
  bool over = false;      // the pixels' alpha is laid over the background; else not looked at
  TColor background = 0;

  TColor Of(std::uint32_t pixel) const {
    if (!over) return RGB(red.Level(pixel), green.Level(pixel), blue.Level(pixel));
    const std::uint8_t a = alpha.Level(pixel);
    return RGB(Over(red.Level(pixel), a, RedOf(background)), Over(green.Level(pixel), a, GreenOf(background)),
               Over(blue.Level(pixel), a, BlueOf(background)));
  }
};

// Whether any pixel in the data has a bit of the alpha mask set. Programs that write
// every pixel's alpha as 0 mean no transparency by it (they declare the mask and never
// fill it in); viewers show such files opaque, and so does this reader.
bool AnyAlpha(const BmpHeader& h, BmpInput& data) {
  const std::uint64_t stride = std::uint64_t(h.Stride());
  const std::size_t bytes_per_pixel = std::size_t(h.bits_per_pixel / 8);
  for (std::uint64_t at = h.pixel_start; at < h.pixel_end; at += stride) {
    const Row row = data.At(at, std::size_t(h.RowBytes()));
    for (std::size_t i = 0; i + bytes_per_pixel <= row.size(); i += bytes_per_pixel) {
      std::uint32_t pixel = 0;
      for (std::size_t b = 0; b < bytes_per_pixel; ++b) pixel |= std::uint32_t(row[i + b]) << (8 * b);
      if ((pixel & h.alpha_mask) != 0) return true;
    }
  }
  return false;
}

// The alpha levels of the first count pixels of a 16- or 32-bit row, for a sink that
// keeps them. Kept out of the colours' loops, which every other target runs.
[[gnu::noinline]] void AlphaLevels(Row row, int bytes_per_pixel, const BmpChannel& alpha, std::uint8_t* out,
                                   int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row.data() + std::size_t(bytes_per_pixel) * std::size_t(x);
    std::uint32_t pixel = 0;
    for (int b = 0; b < bytes_per_pixel; ++b) pixel |= std::uint32_t(p[b]) << (8 * b);
    out[x] = alpha.Level(pixel);
  }
}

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
  Channels channels{BmpChannel(h.masks[0]), BmpChannel(h.masks[1]), BmpChannel(h.masks[2]),
                    BmpChannel(h.alpha_mask)};
  // The alpha goes to the sink's alpha rows, or over its background, or nowhere.
  bool keep_alpha = false;
  if (h.alpha_mask != 0 && window.width > 0 && window.height > 0) {
    if (sink.KeepsAlpha()) {
      keep_alpha = AnyAlpha(h, data);
    } else if (const std::optional<TColor> background = sink.Background(); background && AnyAlpha(h, data)) {
      channels.over = true;
      channels.background = *background;
    }
  }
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
    if (keep_alpha) AlphaLevels(row, h.bits_per_pixel / 8, channels.alpha, sink.AlphaRow(y), count);
    switch (h.bits_per_pixel) {
      case 1:
      case 2:
      case 4:
      case 8: IndexedRow(row, h.bits_per_pixel, h, out, count); break;
      case 16: Row16(row, channels, out, count); break;
      case 24: Row24(row, out, count); break;
      case 32: Row32(row, channels, out, count); break;
    }
  }
  return cut_short;
}

// A JPEG or PNG file as the pixel data: read whole, decoded by the reader lent for it,
// and taken only when its picture has the size the header gives.
bool DecodeEmbedded(const BmpHeader& h, BmpInput& data, BmpRowSink& sink) {
  const std::string format = h.compression == BmpCompression::kPng ? "PNG" : "JPEG";
  const BmpEmbeddedDecoder decode = EmbeddedDecoder();
  if (decode == nullptr) {
    throw InvalidGraphic("compression " + std::to_string(std::uint32_t(h.compression)) + " (" + format +
                         ") is not supported");
  }
  std::vector<std::uint8_t> bytes;
  for (std::uint64_t at = h.pixel_start; at < h.pixel_end;) {
    const Row part = data.At(at, std::size_t(std::min<std::uint64_t>(BmpInput::kChunkBytes, h.pixel_end - at)));
    if (part.empty()) break;  // the file shrank
    bytes.insert(bytes.end(), part.begin(), part.end());
    at += part.size();
  }
  const BmpEmbeddedPicture picture = decode(h.compression, bytes, sink.Background().value_or(0));
  if (picture.width != h.width || picture.height != h.height ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) {
    throw InvalidGraphic("the " + format + " picture inside is " + std::to_string(picture.width) + " x " +
                         std::to_string(picture.height) + " pixels, the header says " + std::to_string(h.width) +
                         " x " + std::to_string(h.height));
  }
  BmpRowSink::Window window = sink.Start(h.width, h.height);
  window.width = std::clamp(window.width, 0, h.width);
  window.height = std::clamp(window.height, 0, h.height);
  for (int y = 0; y < window.height; ++y) {
    const TColor* row = picture.pixels.data() + std::size_t(y) * std::size_t(h.width);
    std::copy_n(row, window.width, sink.Row(y));
  }
  return false;
}

}  // namespace

bool DecodeBmpPixels(const BmpHeader& header, BmpInput& input, BmpRowSink& sink) {
  if (header.Embedded()) return DecodeEmbedded(header, input, sink);
  BmpRowSink::Window window = sink.Start(header.width, header.height);
  window.width = std::clamp(window.width, 0, header.width);
  window.height = std::clamp(window.height, 0, header.height);
  if (header.width == 0 || header.height == 0) return false;
  switch (header.compression) {
    case BmpCompression::kRle8:
    case BmpCompression::kRle4: return DecodeBmpRle(header, input, sink, window);
    case BmpCompression::kRgb:
    case BmpCompression::kBitFields:
    case BmpCompression::kAlphaBitFields: break;
    case BmpCompression::kJpeg:
    case BmpCompression::kPng: return false;  // decoded above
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
