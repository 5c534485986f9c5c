#pragma once
// The PNG reader's fast way: the file held whole, its IDAT stream inflated at once by
// libdeflate, the rows unfiltered here, and each row widened to pixels with their alpha
// only when it is asked for. libspng, which decodes a row at a time through zlib, spends
// most of its time undoing the row filters without SIMD; this way takes about half as
// long.
//
// It takes only files that libspng takes too, and gives the same pixels. Everything
// outside the pixel data is still checked by libspng, on a copy of the file whose header
// says 1 x 1 pixels and whose data is one pixel's row: chunk order, PLTE, tRNS, the
// ancillary chunks and their checksums, the limits on what it keeps. Any file this way
// does not take (a fault anywhere, a stream that inflates to more or less than the rows,
// a palette index past the palette, IDAT chunks split by others, a PLTE chunk after them
// or a second one) is left to libspng,
// which decodes it or says what is wrong exactly as it does for every file.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "color.h"
#include "rgba.h"

namespace kelvane {

// Largest chunk that libspng keeps (text, profiles) and the most it keeps in all; the
// picture's own data is not counted. A file needs none of it, so little is allowed.
constexpr std::size_t kPngMaxChunkBytes = std::size_t(1) << 20;
constexpr std::size_t kPngMaxChunkCache = std::size_t(8) << 20;

// Most bytes of inflated rows (filter bytes included) that the fast way holds; a larger
// picture is decoded by libspng a row at a time, which holds a row or two.
constexpr std::uint64_t kPngWholeStreamBytes = std::uint64_t(64) << 20;

// The bytes that the rows of the picture of ihdr take inflated, filter bytes included;
// with interlacing, the seven passes' rows. ihdr is valid (libspng read it).
std::uint64_t PngInflatedBytes(const spng_ihdr& ihdr);

class PngWholeStream {
 public:
  // Decodes file, whose header libspng has read as ihdr and whose picture is within the
  // bitmap's limits. False when the file is left to libspng (see above); nothing is
  // thrown for the file's faults. Takes the inflated rows' memory only once the file's
  // compressed data is known to be able to fill them.
  bool Decode(std::span<const std::uint8_t> file, const spng_ihdr& ihdr);
  // The same where the caller's copy of the file may be rearranged, which spares a copy
  // of its compressed data when that is split into several IDAT chunks.
  bool Decode(std::span<std::uint8_t> file, const spng_ihdr& ihdr);

  // The first count pixels of row y, with their alpha as libspng gives them with tRNS
  // applied: 1, 2 and 4-bit grey levels scaled to 0-255, 16-bit channels rounded to 8
  // bits (Narrow16). count is at most the picture's width.
  void Row(int y, int count, Rgba8* out);

  // True when every pixel is opaque: no alpha channel, no tRNS, or a tRNS that makes no
  // palette entry the least transparent.
  bool opaque() const { return opaque_; }
  // Row y's first count pixels as colour values, or as RGB565 words cut from them by
  // truncation; for an opaque picture, whose alpha they leave out.
  void Colors(int y, int count, TColor* out);
  void Words(int y, int count, std::uint16_t* out);

 private:
  // One pass of an interlaced picture, or the whole of another: its rows, each a filter
  // byte and stride bytes, from offset on in rows_.
  struct Pass {
    int first_column = 0;
    int column_step = 1;
    int first_row = 0;
    int row_step = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;
    std::size_t offset = 0;
  };

  bool Decode(std::span<const std::uint8_t> file, const spng_ihdr& ihdr, std::uint8_t* writable);
  bool LibraryTakesChunks(std::span<const std::uint8_t> file, std::size_t idat_start, std::size_t idat_end,
                          std::size_t iend_end);
  bool IndicesInPalette(const Pass& pass) const;
  void Widen(const std::uint8_t* samples, std::uint32_t count, Rgba8* out) const;

  spng_ihdr ihdr_{};
  int channels_ = 0;
  int pixel_bytes_ = 0;  // the distance of the row filters: 1 below 8 bits
  std::vector<Pass> passes_;
  std::unique_ptr<std::uint8_t[]> rows_;  // the passes' rows, unfiltered in place
  std::size_t rows_size_ = 0;
  std::vector<Rgba8> pass_row_;  // a row of a pass, widened before it is spread out
  std::vector<Rgba8> widened_;   // a row widened before it is narrowed to colours or words
  bool opaque_ = false;
  // Colours of palette entries with their tRNS alpha; tRNS keys of grey and RGB pictures.
  Rgba8 palette_[256];
  std::uint32_t palette_size_ = 0;
  bool has_key_ = false;
  std::uint16_t key_[3] = {};
};

}  // namespace kelvane
