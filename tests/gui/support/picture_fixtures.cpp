/*
 * Turns a picture, given as a pixel function, into PNG, JPEG, GIF or lossless WebP bytes in
 * memory. EncodePicture picks the encoder by kind. Each encoder reads pixel(x, y) row by row, top
 * to bottom, and hands the result to its library (PngBuilder, libjpeg, giflib or libwebp),
 * returning the bytes as they would sit in a file.
 */
#include "picture_fixtures.h"

#include <gif_lib.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include "png_builder.h"

namespace kelvane::test {

namespace {

using Pixels = std::function<Rgba(int, int)>;

// The samples are stored as RGBA, four bytes per pixel in row order, which matches colour type 6.
Bytes Png(int width, int height, const Pixels& pixel) {
  PngBuilder png;
  png.width = width;
  png.height = height;
  png.colour_type = 6;  // RGBA
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      png.samples.insert(png.samples.end(), {p.r, p.g, p.b, p.a});
    }
  }
  return png.Build();
}

// Quality 100 without chroma subsampling: flat areas come back within a level or two.
Bytes Jpeg(int width, int height, const Pixels& pixel) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates out and sets size when compression finishes; the bytes are copied out and
  // the buffer is then released with std::free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // jpeg_set_defaults picks its settings from in_color_space, so that field is set first, and the
  // quality is set after the defaults.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  // Giving luma 1 x 1 sampling, like the chroma components, turns off chroma subsampling.
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  // One row buffer is reused for every scanline, and alpha is dropped.
  std::vector<unsigned char> row(std::size_t(width) * 3);
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      row[std::size_t(x) * 3] = p.r;
      row[std::size_t(x) * 3 + 1] = p.g;
      row[std::size_t(x) * 3 + 2] = p.b;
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

// This is giflib's output callback: it appends to the Bytes passed as UserData and returns length,
// which reports that every byte was written.
int AppendOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Index 0 is the transparent one; the picture's colours follow in order of appearance.
Bytes Gif(int width, int height, const Pixels& pixel) {
  std::map<std::tuple<int, int, int>, int> indexes;
  std::vector<GifColorType> palette = {{0, 0, 0}};
  std::vector<GifPixelType> cells;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      // A fully transparent pixel takes index 0 whatever its colour; any other alpha counts as
      // opaque.
      if (p.a == 0) {
        cells.push_back(0);
        continue;
      }
      const auto [it, added] = indexes.emplace(std::tuple{p.r, p.g, p.b}, int(palette.size()));
      if (added) palette.push_back({p.r, p.g, p.b});
      // Index 0 plus at most 255 colours fits the 256 indexes of 8-bit pixels.
      if (palette.size() > 256) throw std::runtime_error("a GIF fixture has more than 255 colours");
      cells.push_back(GifPixelType(it->second));
    }
  }
  // The palette is rounded up to a power of two, at least 2: six entries (index 0 and five
  // colours) become 8, and a picture with only transparent pixels gets 2.
  std::size_t entries = 2;
  while (entries < palette.size()) entries *= 2;
  palette.resize(entries, GifColorType{0, 0, 0});

  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendOutput, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(int(entries), palette.data());
  // The colour resolution is 8 and the background index is 0, with the padded palette as the
  // global map.
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  const GifByteType control[4] = {1, 0, 0, 0};  // flags (transparency on), delay, index 0
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  // The image is not interlaced and has no local map, so it uses the global palette.
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  // The cells are in row-major order, so row y starts at y * width.
  for (int y = 0; y < height; ++y) EGifPutLine(gif, cells.data() + std::size_t(y) * std::size_t(width), width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes Webp(int width, int height, const Pixels& pixel) {
  Bytes rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    }
  }
  std::uint8_t* out = nullptr;
  // The stride is width * 4 bytes; libwebp allocates out, which is released with WebPFree after
  // copying.
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

}  // namespace

Bytes EncodePicture(PictureKind kind, int width, int height, const Pixels& pixel) {
  switch (kind) {
    case PictureKind::Png: return Png(width, height, pixel);
    case PictureKind::Jpeg: return Jpeg(width, height, pixel);
    case PictureKind::Gif: return Gif(width, height, pixel);
    case PictureKind::Webp: return Webp(width, height, pixel);
  }
  // This is reached only for a kind outside the four cases, and gives empty bytes.
  return {};
}

}  // namespace kelvane::test
