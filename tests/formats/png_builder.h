#pragma once
// Builds PNG files byte by byte for the reader's tests: any colour type, depth and
// interlacing from a grid of samples, with PLTE and tRNS when given. Every row is stored
// with filter 0 and the data compressed with zlib, so the files are what the PNG
// standard describes and nothing of the reader's library makes them.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::test {

class PngBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;

  int width = 1;
  int height = 1;
  int bit_depth = 8;
  int colour_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced = false;
  Bytes palette;  // PLTE: 3 bytes an entry
  Bytes trns;     // tRNS as stored
  // Samples row by row, channels of a pixel together (as many as the colour type has).
  std::vector<std::uint32_t> samples;

  int Channels() const {
    switch (colour_type) {
      case 2: return 3;
      case 4: return 2;
      case 6: return 4;
      default: return 1;
    }
  }

  // The raw (uncompressed) image data: each pass's rows, each after its filter byte.
  Bytes RawData() const {
    Bytes raw;
    static const int kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
    const int passes = interlaced ? 7 : 1;
    for (int p = 0; p < passes; ++p) {
      const int x0 = interlaced ? kX0[p] : 0, dx = interlaced ? kDx[p] : 1;
      const int y0 = interlaced ? kY0[p] : 0, dy = interlaced ? kDy[p] : 1;
      if (x0 >= width) continue;  // an empty pass has no rows at all
      for (int y = y0; y < height; y += dy) {
        raw.push_back(0);
        std::uint32_t acc = 0;
        int bits = 0;
        for (int x = x0; x < width; x += dx) {
          for (int c = 0; c < Channels(); ++c) {
            const std::uint32_t v = samples[(std::size_t(y) * width + x) * Channels() + c];
            if (bit_depth == 16) {
              raw.push_back(std::uint8_t(v >> 8));
              raw.push_back(std::uint8_t(v));
            } else {
              acc = (acc << bit_depth) | v;
              bits += bit_depth;
              if (bits == 8) {
                raw.push_back(std::uint8_t(acc));
                acc = 0;
                bits = 0;
              }
            }
          }
        }
        if (bits > 0) raw.push_back(std::uint8_t(acc << (8 - bits)));
      }
    }
    return raw;
  }

  static Bytes Compress(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
  }

  static void Chunk(Bytes& png, const std::string& type, const Bytes& data) {
    Put32(png, std::uint32_t(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
  }

  static void Put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
  }

  // The file up to and including IHDR.
  Bytes Head() const {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    Put32(ihdr, std::uint32_t(width));
    Put32(ihdr, std::uint32_t(height));
    ihdr.push_back(std::uint8_t(bit_depth));
    ihdr.push_back(std::uint8_t(colour_type));
    ihdr.push_back(0);  // deflate
    ihdr.push_back(0);  // adaptive filtering
    ihdr.push_back(interlaced ? 1 : 0);
    Chunk(png, "IHDR", ihdr);
    return png;
  }

  Bytes Build() const { return BuildWithData(Compress(RawData())); }

  // The whole file with this compressed data as its one IDAT.
  Bytes BuildWithData(const Bytes& idat) const {
    Bytes png = Head();
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    if (!trns.empty()) Chunk(png, "tRNS", trns);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
  }
};

}  // namespace kelvane::test
