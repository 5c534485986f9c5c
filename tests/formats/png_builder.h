#pragma once
// Builds PNG files byte by byte for the reader's tests: any colour type, depth and
// interlacing from a grid of samples, with PLTE and tRNS when given. Rows are stored with
// filter 0 unless asked otherwise, and the data compressed with zlib, so the files are
// what the PNG standard describes and nothing of the reader's library makes them.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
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
  // The row filter of every row (0 none, 1 sub, 2 up, 3 average, 4 Paeth), or -1: each
  // row of a pass the next of the five in turn.
  int filter = 0;
  // Bytes of compressed data an IDAT chunk, the last one taking what is left; 0: one
  // chunk for all.
  std::size_t idat_bytes = 0;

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
      Bytes prior;
      for (int y = y0; y < height; y += dy) {
        const std::size_t start = raw.size();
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
        const Bytes row(raw.begin() + std::ptrdiff_t(start) + 1, raw.end());
        if (prior.empty()) prior.assign(row.size(), 0);
        const int f = filter >= 0 ? filter : ((y - y0) / dy) % 5;
        raw[start] = std::uint8_t(f);
        Filter(f, row, prior, raw.data() + start + 1);
        prior = row;
      }
    }
    return raw;
  }

  // Bytes a pixel for the filters: 1 below 8 bits.
  int FilterDistance() const { return bit_depth < 8 ? 1 : Channels() * bit_depth / 8; }

  // row filtered with f against prior (the row above, unfiltered) into out.
  void Filter(int f, const Bytes& row, const Bytes& prior, std::uint8_t* out) const {
    const std::size_t d = std::size_t(FilterDistance());
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int a = i >= d ? row[i - d] : 0;
      const int b = prior[i];
      const int c = i >= d ? prior[i - d] : 0;
      int predicted = 0;
      switch (f) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c;
          const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      out[i] = std::uint8_t(row[i] - predicted);
    }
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

  static void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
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
    for (std::size_t at = 0; at < idat.size();) {
      const std::size_t n = idat_bytes == 0 ? idat.size() : std::min(idat_bytes, idat.size() - at);
      Chunk(png, "IDAT", Bytes(idat.begin() + std::ptrdiff_t(at), idat.begin() + std::ptrdiff_t(at + n)));
      at += n;
    }
    if (idat.empty()) Chunk(png, "IDAT", {});
    Chunk(png, "IEND", {});
    return png;
  }
};

}  // namespace kelvane::test
