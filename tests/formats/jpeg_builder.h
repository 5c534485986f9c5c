#pragma once
// Builds JPEG files with libjpeg for the tests, as cameras and editors would: baseline or
// progressive, colour or grey, from a busy pattern or one level.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include "test_support.h"

namespace kelvane::test {

struct JpegOptions {
  int width = 37;
  int height = 23;
  bool grey = false;
  bool progressive = false;
  bool full_colour = false;  // 4:4:4 instead of the default 4:2:0
  int quality = 85;
  int level = -1;  // one grey level everywhere; -1 for a busy pattern
  int scans = 0;   // a colour progression of this many scans (see ManyScans); 0 for none
  bool photo = false;  // instead of the busy pattern, a photograph's: smooth shades, fine
                       // grain and a sharp-edged dark square
};

// A sample of the photograph-like picture: channel c of pixel (x, y).
inline std::uint8_t PhotoSample(int x, int y, int c, int width, int height) {
  if (x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2) return std::uint8_t(20 + 10 * c);
  const double shade = 128 + 90 * std::sin(x / (23.0 + 9 * c)) * std::cos(y / (31.0 - 5 * c));
  const int grain = (x * 7 + y * 13 + c * 5) % 11 - 5;
  return std::uint8_t(std::clamp(int(shade) + grain, 0, 255));
}

// The first count scans of a valid progression for three components that sends every
// bit on its own: the DC coefficients from bit 10 down, then each AC coefficient of each
// component from bit 10 down, one scan a bit. Any prefix is a valid progression of its
// own, up to 11 + 3 x 63 x 11 = 2090 scans.
inline std::vector<jpeg_scan_info> ManyScans(int count) {
  std::vector<jpeg_scan_info> scans;
  scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 10});
  for (int bit = 9; bit >= 0; --bit) scans.push_back({3, {0, 1, 2, 0}, 0, 0, bit + 1, bit});
  for (int c = 0; c < 3; ++c) {
    for (int k = 1; k < 64; ++k) {
      scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 10});
      for (int bit = 9; bit >= 0; --bit) scans.push_back({1, {c, 0, 0, 0}, k, k, bit + 1, bit});
    }
  }
  scans.resize(std::size_t(count));
  return scans;
}

// Compresses a picture with libjpeg, as cameras and editors would.
inline Bytes EncodeJpeg(const JpegOptions& o) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(o.width);
  c.image_height = JDIMENSION(o.height);
  c.input_components = o.grey ? 1 : 3;
  c.in_color_space = o.grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  if (o.full_colour) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  if (o.progressive) jpeg_simple_progression(&c);
  const std::vector<jpeg_scan_info> scans = ManyScans(o.scans);
  if (o.scans > 0) {
    c.scan_info = scans.data();
    c.num_scans = o.scans;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(std::size_t(o.width) * std::size_t(c.input_components));
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int components = c.input_components;
      if (o.photo) {
        row[i] = PhotoSample(int(i) / components, y, int(i) % components, o.width, o.height);
        continue;
      }
      row[i] = o.level >= 0 ? std::uint8_t(o.level) : std::uint8_t((int(i) * 29 + y * 53 + (int(i) * y) % 17 * 9) % 256);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace kelvane::test
