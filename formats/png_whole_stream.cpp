/*
 * Decodes a PNG file held whole in memory. Decode walks the chunks and checks each CRC and that
 * the IDAT chunks are adjacent. It lays out one Pass per non-empty Adam7 pass, or one Pass for the
 * whole picture, and has libspng read every other chunk from a 1 x 1 copy, which gives it the
 * palette and tRNS. It then inflates the joined IDAT data in one libdeflate call into rows_ and
 * unfilters each pass in place. After Decode returns true, Row widens a stored row to Rgba8 on
 * request and places interlaced pixels in their columns; Colors and Words narrow that row further,
 * sharing rows_, passes_, the palette, the key and the scratch rows.
 */
#include "png_whole_stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "memory_budget.h"
#include "picture_rows.h"

namespace kelvane {

namespace {

// Channels per pixel for colour types 0 to 6: grey 1, RGB 3, indexed 1, grey with alpha 2, RGBA 4.
// Types 1 and 5 are not PNG colour types and give 0; callers index with % 7 so the index stays in
// range.
constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type

// The seven Adam7 passes: first column, column step, first row, row step.
constexpr int kAdam7[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                              {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

// Bytes that may be read past the end of a row (see LoadPixel).
constexpr std::size_t kSlackBytes = 8;

// Deflate expands its data at most 1032 times: a 258-byte match in two bits.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// PNG stores lengths, CRCs and header fields most significant byte first.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

// How many of the positions first, first + step, ... lie below size. For width 10 in pass 2 (first
// 4, step 8), (10 - 4 + 7) / 8 = 1 column; a width of 4 or less gives 0.
std::uint32_t Count(std::uint32_t size, int first, int step) {
  return size > std::uint32_t(first) ? (size - std::uint32_t(first) + std::uint32_t(step) - 1) / std::uint32_t(step) : 0;
}

// Bytes of one row without its filter byte, rounded up to whole bytes. For example, width 5 of
// 2-bit indexed gives (5 * 1 * 2 + 7) / 8 = 2 bytes, and width 3 of 16-bit RGBA gives 24.
std::uint64_t RowBytes(std::uint32_t width, const spng_ihdr& ihdr) {
  return (std::uint64_t(width) * std::uint64_t(kChannels[ihdr.color_type % 7]) * ihdr.bit_depth + 7) / 8;
}

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One a thread, kept from file to file.
libdeflate_decompressor* Decompressor() {
  // thread_local, so two threads decoding at once never share a decompressor. An allocation
  // failure becomes bad_alloc instead of a null pointer handed to libdeflate.
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
  if (!decompressor) {
    decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
  }
  return decompressor.get();
}

struct FreeContext {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The row filters, undone in place; prior is the row above, unfiltered (zeros above the
// first row), and B bytes make a pixel (1 below 8 bits). False for an unknown filter.

// The Paeth predictor: whichever of left, above and upper left is nearest to
// left + above - upper left, ties going in that order.
inline std::uint8_t Paeth(int a, int b, int c) {
  // With p = a + b - c, |p - a| is |b - c|, |p - b| is |a - c| and |p - c| is |a + b - 2c|, so p
  // itself is never formed. For a = 10, b = 20, c = 15: pa = 5, pb = 5, pc = 0, so c wins.
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The first B bytes have no left neighbour, which counts as 0. Sub leaves them as they are,
// Average adds half of the byte above, and Paeth reduces to the byte above. prior must hold n
// bytes.
template <int B>
bool UnfilterScalar(int filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (std::size_t i = B; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - B]);
      return true;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < B && i < n; ++i) row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
      // The sum is formed in int, so left + above (up to 510) is halved without wrapping.
      for (std::size_t i = B; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - B] + prior[i]) >> 1));
      return true;
    case 4:
      for (std::size_t i = 0; i < B && i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
      for (std::size_t i = B; i < n; ++i) row[i] = std::uint8_t(row[i] + Paeth(row[i - B], prior[i], prior[i - B]));
      return true;
    default:
      return false;
  }
}

#ifdef __SSE2__
// With SSE2 (part of every x86-64 processor): a pixel's bytes side by side in 16-bit
// lanes, the pixels of a row one after the other, as each depends on the one before.
// A pixel is read in one load of 4 or 8 bytes, up to 2 bytes past it (the rows are
// followed by kSlackBytes), and written in stores that cover only its own bytes, so the
// next pixel's load never waits for a store it would have to piece together.
template <int B>
__m128i LoadPixel(const std::uint8_t* p) {
  // Zero-extends the pixel's bytes into 16-bit lanes. For B of 3 the load takes one byte beyond
  // the pixel and for B of 6 it takes two, which is why rows_ and the zero row end in kSlackBytes.
  if constexpr (B <= 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
  } else {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(v)), _mm_setzero_si128());
  }
}

template <int B>
void StorePixel(std::uint8_t* p, __m128i lanes) {
  // The lanes are already masked to 0-255, so the saturating pack never clamps.
  const __m128i packed = _mm_packus_epi16(lanes, lanes);
  if constexpr (B <= 4) {
    const std::uint32_t v = std::uint32_t(_mm_cvtsi128_si32(packed));
    if constexpr (B == 4) {
      std::memcpy(p, &v, 4);
    } else {
      // Only three bytes are written, so the next pixel's first byte, still filtered, stays as it
      // is.
      const std::uint16_t low = std::uint16_t(v);
      std::memcpy(p, &low, 2);
      p[2] = std::uint8_t(v >> 16);
    }
  } else {
    const std::uint64_t v = std::uint64_t(_mm_cvtsi128_si64(packed));
    if constexpr (B == 8) {
      std::memcpy(p, &v, 8);
    } else {
      const std::uint32_t low = std::uint32_t(v);
      const std::uint16_t high = std::uint16_t(v >> 32);
      std::memcpy(p, &low, 4);
      std::memcpy(p + 4, &high, 2);
    }
  }
}

// Uses max(x, -x) because SSE2 has no 16-bit absolute value; the inputs stay within -510..510, so
// nothing overflows.
inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Lanes where mask is all ones take yes and the others take no.
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <int B>
bool UnfilterSse2(int filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
  // Sums such as left + above, up to 510, fit in 16-bit lanes; masking with 0xFF afterwards gives
  // the same result as byte arithmetic modulo 256.
  const __m128i byte = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128();  // the pixel to the left, unfiltered
  __m128i c = _mm_setzero_si128();  // the pixel above that
  switch (filter) {
    case 1:
      // a starts at zero, so the first pixel adds nothing, as with the scalar rule for bytes
      // before the row.
      for (std::size_t i = 0; i < n; i += B) {
        a = _mm_and_si128(_mm_add_epi16(LoadPixel<B>(row + i), a), byte);
        StorePixel<B>(row + i, a);
      }
      return true;
    case 3:
      for (std::size_t i = 0; i < n; i += B) {
        const __m128i b = LoadPixel<B>(prior + i);
        a = _mm_and_si128(_mm_add_epi16(LoadPixel<B>(row + i), _mm_srli_epi16(_mm_add_epi16(a, b), 1)), byte);
        StorePixel<B>(row + i, a);
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < n; i += B) {
        const __m128i b = LoadPixel<B>(prior + i);
        const __m128i pa = Abs16(_mm_sub_epi16(b, c));
        const __m128i pb = Abs16(_mm_sub_epi16(a, c));
        const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // Testing pa first and then pb keeps Paeth's tie order of left, above, upper left. For
        // example, pa = pb = 3 and pc = 5 choose the left pixel.
        const __m128i nearest = Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
        a = _mm_and_si128(_mm_add_epi16(LoadPixel<B>(row + i), nearest), byte);
        // The pixel above this one becomes the upper left pixel of the next.
        c = b;
        StorePixel<B>(row + i, a);
      }
      return true;
    default:
      // None and Up carry nothing from pixel to pixel, so they go to the scalar code. An unknown
      // filter also goes there, which returns false.
      return UnfilterScalar<B>(filter, row, prior, n);  // none, up, or unknown
  }
}
#endif

// Row y starts at y * (1 + stride), with its filter byte first. The first row's prior is the zero
// row, and each later row uses the row just unfiltered, so the rows must be done top to bottom.
template <int B>
bool UnfilterRows(std::uint8_t* rows, std::uint32_t height, std::size_t stride, const std::uint8_t* zeros) {
  const std::uint8_t* prior = zeros;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* line = rows + std::size_t(y) * (1 + stride);
#ifdef __SSE2__
    // Pixels of 1 or 2 bytes, and every depth below 8, take the scalar loop; the vector loop
    // handles B of 3 and more.
    const bool done = B >= 3 ? UnfilterSse2<B>(line[0], line + 1, prior, stride)
                             : UnfilterScalar<B>(line[0], line + 1, prior, stride);
#else
    const bool done = UnfilterScalar<B>(line[0], line + 1, prior, stride);
#endif
    if (!done) return false;
    prior = line + 1;
  }
  return true;
}

std::uint16_t Sample16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

}  // namespace

// A pass with no columns adds nothing, not even filter bytes, and one with no rows adds 0 through
// its height. For example, a 1 x 1 interlaced picture has only pass 1, which gives 1 +
// RowBytes(1).
std::uint64_t PngInflatedBytes(const spng_ihdr& ihdr) {
  if (ihdr.interlace_method == 0) return std::uint64_t(ihdr.height) * (1 + RowBytes(ihdr.width, ihdr));
  std::uint64_t bytes = 0;
  for (const auto& pass : kAdam7) {
    const std::uint32_t width = Count(ihdr.width, pass[0], pass[1]);
    const std::uint32_t height = Count(ihdr.height, pass[2], pass[3]);
    if (width != 0) bytes += std::uint64_t(height) * (1 + RowBytes(width, ihdr));
  }
  return bytes;
}

bool PngWholeStream::Decode(std::span<const std::uint8_t> file, const spng_ihdr& ihdr) {
  return Decode(file, ihdr, nullptr);
}

bool PngWholeStream::Decode(std::span<std::uint8_t> file, const spng_ihdr& ihdr) {
  return Decode(file, ihdr, file.data());
}

bool PngWholeStream::Decode(std::span<const std::uint8_t> file, const spng_ihdr& ihdr, std::uint8_t* writable) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;

  // The chunks up to IEND, each checksum checked; the IDAT chunks must follow one
  // another, none of them empty.
  std::vector<std::span<const std::uint8_t>> idat;
  std::uint64_t compressed = 0;
  std::size_t idat_start = 0;
  std::size_t idat_end = 0;
  std::size_t iend_end = 0;
  bool palette = false;
  // Loops until IEND. at stays inside the file because every step checks the 12 bytes of length,
  // type and CRC, and the length, against what remains.
  for (std::size_t at = 8; iend_end == 0;) {
    if (file.size() - at < 12) return false;
    const std::uint32_t length = BigEndian32(&file[at]);
    // PNG chunk lengths stop at 2^31 - 1; the second test keeps the data and its CRC inside the
    // file.
    if (length > 0x7FFFFFFFu || length > file.size() - at - 12) return false;
    const std::uint8_t* type = &file[at + 4];
    const std::uint8_t* data = type + 4;
    // The CRC covers the type and the data, not the length.
    if (libdeflate_crc32(0, type, 4 + std::size_t(length)) != BigEndian32(data + length)) return false;
    const std::size_t next = at + 12 + length;
    // The first chunk must be a 13-byte IHDR; its contents come in through ihdr.
    if (at == 8) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // An IDAT that does not start where the last one ended has another chunk in between.
      if (length == 0 || (idat_end != 0 && idat_end != at)) return false;
      if (idat_start == 0) idat_start = at;
      idat_end = next;
      idat.emplace_back(data, length);
      compressed += length;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      // After the data or twice: the library takes it, the reader refuses it (see
      // png_chunk_order.h).
      if (idat_start != 0 || palette) return false;
      palette = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      iend_end = next;
    }
    at = next;
  }
  if (idat.empty()) return false;

  // The rows' size, from the header, which the stream must fill exactly.
  const std::uint64_t inflated = PngInflatedBytes(ihdr);
  // Refuses before any memory is taken: more than 64 MiB of rows, or more than the compressed data
  // could inflate to. For example, 1000 compressed bytes allow at most 1,032,000 inflated bytes.
  if (inflated > kPngWholeStreamBytes || inflated > kMaxDeflateRatio * compressed) return false;

  ihdr_ = ihdr;
  channels_ = kChannels[ihdr.color_type % 7];
  // For 16-bit RGB this gives 3 * 16 / 8 = 6; for 2-bit grey it gives 1 * 2 / 8 = 0, raised to 1.
  pixel_bytes_ = std::max(1, channels_ * ihdr.bit_depth / 8);
  passes_.clear();
  std::size_t offset = 0;
  std::uint32_t widest = 0;
  // A non-interlaced picture's single Pass keeps its defaults of first 0 and step 1, so it covers
  // the whole picture.
  for (int p = 0; p < (ihdr.interlace_method ? 7 : 1); ++p) {
    Pass pass;
    if (ihdr.interlace_method) {
      pass.first_column = kAdam7[p][0];
      pass.column_step = kAdam7[p][1];
      pass.first_row = kAdam7[p][2];
      pass.row_step = kAdam7[p][3];
    }
    pass.width = Count(ihdr.width, pass.first_column, pass.column_step);
    pass.height = Count(ihdr.height, pass.first_row, pass.row_step);
    // Empty passes are skipped exactly as in PngInflatedBytes, so the offsets add up to inflated.
    if (pass.width == 0 || pass.height == 0) continue;
    pass.stride = std::size_t(RowBytes(pass.width, ihdr));
    pass.offset = offset;
    offset += pass.height * (1 + pass.stride);
    widest = std::max(widest, pass.width);
    passes_.push_back(pass);
  }

  // Runs once ihdr_ is set and before the rows are taken; it fills the palette that
  // IndicesInPalette needs later.
  if (!LibraryTakesChunks(file, idat_start, idat_end, iend_end)) return false;

  std::vector<std::uint8_t> joined;
  std::span<const std::uint8_t> stream = idat[0];
  // A single IDAT chunk is inflated where it lies.
  if (idat.size() > 1 && writable != nullptr) {
    // The chunks' data moved together over their own headers, where the file is ours:
    // the other chunks, before and after, stay as they are.
    std::uint8_t* to = writable + idat_start;
    // memmove, because source and destination overlap: each piece moves down over the headers and
    // CRCs before it, and to never passes the start of the next piece, so no unread byte is
    // overwritten.
    for (const auto& piece : idat) {
      std::memmove(to, writable + (piece.data() - file.data()), piece.size());
      to += piece.size();
    }
    stream = {writable + idat_start, std::size_t(compressed)};
  } else if (idat.size() > 1) {
    ReserveMemory(compressed);
    joined.reserve(std::size_t(compressed));
    for (const auto& piece : idat) joined.insert(joined.end(), piece.begin(), piece.end());
    stream = joined;
  }
  ReserveMemory(inflated);
  // The bytes start uninitialised; the exact-size inflation below must write every one of them.
  rows_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(inflated) + kSlackBytes);
  rows_size_ = std::size_t(inflated);
  // Zeroed so that LoadPixel's reads past the last row find set bytes.
  std::memset(rows_.get() + rows_size_, 0, kSlackBytes);
  // libdeflate checks the zlib header and the Adler-32 at the end; the stream must end
  // where the data does and give the rows' bytes exactly.
  std::size_t used = 0;
  // With no output count asked for, libdeflate fails unless exactly rows_size_ bytes come out.
  // used, the input consumed, must be the whole stream, so nothing may follow the Adler-32.
  if (libdeflate_zlib_decompress_ex(Decompressor(), stream.data(), stream.size(), rows_.get(), rows_size_, &used,
                                    nullptr) != LIBDEFLATE_SUCCESS ||
      used != stream.size()) {
    return false;
  }
  // Frees the joined copy before unfiltering.
  joined = {};

  std::size_t widest_stride = 0;
  for (const Pass& pass : passes_) widest_stride = std::max(widest_stride, pass.stride);
  // The prior row for the first row of every pass, with slack for LoadPixel.
  const std::vector<std::uint8_t> zeros(widest_stride + kSlackBytes, 0);
  for (const Pass& pass : passes_) {
    std::uint8_t* rows = rows_.get() + pass.offset;
    bool done = false;
    // Below 8 bits the filters work on whole bytes at distance 1. Valid headers give sizes 1, 2,
    // 3, 4, 6 or 8; any other size returns false.
    switch (ihdr.bit_depth < 8 ? 1 : pixel_bytes_) {
      case 1: done = UnfilterRows<1>(rows, pass.height, pass.stride, zeros.data()); break;
      case 2: done = UnfilterRows<2>(rows, pass.height, pass.stride, zeros.data()); break;
      case 3: done = UnfilterRows<3>(rows, pass.height, pass.stride, zeros.data()); break;
      case 4: done = UnfilterRows<4>(rows, pass.height, pass.stride, zeros.data()); break;
      case 6: done = UnfilterRows<6>(rows, pass.height, pass.stride, zeros.data()); break;
      case 8: done = UnfilterRows<8>(rows, pass.height, pass.stride, zeros.data()); break;
      default: return false;
    }
    if (!done || !IndicesInPalette(pass)) return false;
  }
  // pass_row_ holds the widest pass's pixels and widened_ holds one full picture row.
  pass_row_.resize(ihdr.interlace_method ? widest : 0);
  widened_.resize(ihdr.width);
  // Grey and RGB pictures are opaque without a tRNS key, and indexed ones when every palette alpha
  // is 255. The alpha colour types are never opaque.
  opaque_ = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED
                ? std::all_of(palette_, palette_ + palette_size_, [](const Rgba8& p) { return p.a == 255; })
                : (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR) && !has_key_;
  return true;
}

// The file's chunks but its pixel data, read by libspng as it reads them in the file
// itself: the header's size made 1 x 1, the IDAT chunks made one holding one pixel's
// row, zeros, in a stored deflate block. Takes the palette and tRNS from there.
bool PngWholeStream::LibraryTakesChunks(std::span<const std::uint8_t> file, std::size_t idat_start,
                                        std::size_t idat_end, std::size_t iend_end) {
  // At most 1 + 8 bytes, for 16-bit RGBA, so raw and idat are sized for the largest case.
  const std::size_t row = 1 + std::size_t(RowBytes(1, ihdr_));  // at most 9 bytes
  std::uint8_t raw[9] = {};
  // Length 4, type 4, data (2 for the zlib header, 5 for the stored block header, the row, 4 for
  // the Adler-32), then the CRC 4.
  std::uint8_t idat[12 + 2 + 5 + 9 + 4];
  const std::size_t data_length = 2 + 5 + row + 4;
  PutBigEndian32(idat, std::uint32_t(data_length));
  std::memcpy(idat + 4, "IDAT", 4);
  std::uint8_t* z = idat + 8;
  z[0] = 0x78;  // deflate, 32 KiB window
  // 0x78 0x01 is a valid zlib header because 0x7801 = 30721 = 31 * 991.
  z[1] = 0x01;  // no dictionary; the header's check bits
  z[2] = 0x01;  // the last block, stored
  // LEN is little-endian and NLEN is its ones' complement; row is below 256, so their high bytes
  // are 0 and 0xFF.
  z[3] = std::uint8_t(row);
  z[4] = 0;
  z[5] = std::uint8_t(~row);
  z[6] = 0xFF;
  std::memcpy(z + 7, raw, row);
  // The Adler-32 of the row's zero bytes, big-endian, ends the zlib stream.
  PutBigEndian32(z + 7 + row, libdeflate_adler32(1, raw, row));
  PutBigEndian32(idat + 8 + data_length, libdeflate_crc32(0, idat + 4, 4 + data_length));

  std::vector<std::uint8_t> copy;
  // The chunks before the first IDAT, then the made IDAT, then everything after the last IDAT
  // through IEND.
  copy.reserve(idat_start + sizeof idat + (iend_end - idat_end));
  copy.insert(copy.end(), file.begin(), file.begin() + std::ptrdiff_t(idat_start));
  // IHDR's data starts at 16, after the 8-byte signature, the length and the type. Its CRC sits at
  // 29, after 13 data bytes, and is taken over the type and data from 12.
  PutBigEndian32(&copy[16], 1);  // IHDR's width
  PutBigEndian32(&copy[20], 1);  // and height
  PutBigEndian32(&copy[29], libdeflate_crc32(0, &copy[12], 17));
  copy.insert(copy.end(), idat, idat + 12 + data_length);
  copy.insert(copy.end(), file.begin() + std::ptrdiff_t(idat_end), file.begin() + std::ptrdiff_t(iend_end));

  const std::unique_ptr<spng_ctx, FreeContext> png(spng_ctx_new(0));
  if (!png) throw std::bad_alloc();
  spng_ctx* ctx = png.get();
  spng_set_chunk_limits(ctx, kPngMaxChunkBytes, kPngMaxChunkCache);
  // A CRC error in any chunk, critical or ancillary, fails the decode instead of being passed
  // over.
  if (spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR) != 0) return false;
  if (spng_set_png_buffer(ctx, copy.data(), copy.size()) != 0) return false;
  std::uint8_t pixel[8];
  const int format = ihdr_.bit_depth == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
  // Decoding the 1 x 1 image makes libspng read the chunks up to and including IDAT;
  // spng_decode_chunks then reads the rest up to IEND.
  if (spng_decode_image(ctx, pixel, sizeof pixel, format, SPNG_DECODE_TRNS) != 0) return false;
  if (spng_decode_chunks(ctx) != 0) return false;

  spng_trns trns{};
  const bool has_trns = spng_get_trns(ctx, &trns) == 0;
  // For indexed pictures tRNS holds palette alphas, not a key.
  has_key_ = has_trns && ihdr_.color_type != SPNG_COLOR_TYPE_INDEXED;
  key_[0] = ihdr_.color_type == SPNG_COLOR_TYPE_GRAYSCALE ? trns.gray : trns.red;
  key_[1] = trns.green;
  key_[2] = trns.blue;
  palette_size_ = 0;
  if (ihdr_.color_type == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) != 0) return false;
    palette_size_ = std::min<std::uint32_t>(plte.n_entries, 256);
    for (std::uint32_t i = 0; i < palette_size_; ++i) {
      // Entries past the count given in tRNS stay opaque.
      const std::uint8_t alpha = has_trns && i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
      palette_[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, alpha};
    }
  }
  return true;
}

// A palette index past the palette's entries is left to the library.
bool PngWholeStream::IndicesInPalette(const Pass& pass) const {
  if (ihdr_.color_type != SPNG_COLOR_TYPE_INDEXED) return true;
  const int depth = ihdr_.bit_depth;
  if (palette_size_ >= (1u << depth)) return true;
  for (std::uint32_t y = 0; y < pass.height; ++y) {
    const std::uint8_t* samples = rows_.get() + pass.offset + std::size_t(y) * (1 + pass.stride) + 1;
    if (depth == 8) {
      std::uint8_t largest = 0;
      // For 8 bits only the largest index of each row is compared.
      for (std::uint32_t x = 0; x < pass.width; ++x) largest = std::max(largest, samples[x]);
      if (largest >= palette_size_) return false;
      continue;
    }
    const int per_byte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    for (std::uint32_t x = 0; x < pass.width; ++x) {
      // Samples are packed from the most significant bit. For depth 2, x = 5 is in byte 1 at a
      // shift of 8 - 2 * (1 + 1) = 4.
      const unsigned index = samples[x / per_byte] >> (8 - depth * (1 + int(x % per_byte))) & mask;
      if (index >= palette_size_) return false;
    }
  }
  return true;
}

void PngWholeStream::Widen(const std::uint8_t* s, std::uint32_t count, Rgba8* out) const {
  const int depth = ihdr_.bit_depth;
  switch (ihdr_.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      if (depth == 16) {
        for (std::uint32_t x = 0; x < count; ++x) {
          const std::uint16_t v = Sample16(s + 2 * x);
          const std::uint8_t level = Narrow16(v);
          // The key is matched on the full 16-bit sample, before narrowing.
          out[x] = {level, level, level, std::uint8_t(has_key_ && v == key_[0] ? 0 : 255)};
        }
      } else if (depth == 8) {
        for (std::uint32_t x = 0; x < count; ++x) {
          out[x] = {s[x], s[x], s[x], std::uint8_t(has_key_ && s[x] == key_[0] ? 0 : 255)};
        }
      } else {
        // Levels scaled to 0-255: times 255, 85 or 17.
        const int per_byte = 8 / depth;
        const unsigned mask = (1u << depth) - 1;
        // 255 / 1 = 255, 255 / 3 = 85 and 255 / 15 = 17; for example, 2-bit level 2 becomes 170.
        // The key is compared with the unscaled level.
        const unsigned scale = 255 / mask;
        for (std::uint32_t x = 0; x < count; ++x) {
          const unsigned v = s[x / per_byte] >> (8 - depth * (1 + int(x % per_byte))) & mask;
          const std::uint8_t level = std::uint8_t(v * scale);
          out[x] = {level, level, level, std::uint8_t(has_key_ && v == key_[0] ? 0 : 255)};
        }
      }
      return;
    case SPNG_COLOR_TYPE_TRUECOLOR:
      if (depth == 16) {
        for (std::uint32_t x = 0; x < count; ++x) {
          const std::uint8_t* p = s + 6 * x;
          const std::uint16_t r = Sample16(p), g = Sample16(p + 2), b = Sample16(p + 4);
          const bool key = has_key_ && r == key_[0] && g == key_[1] && b == key_[2];
          out[x] = {Narrow16(r), Narrow16(g), Narrow16(b), std::uint8_t(key ? 0 : 255)};
        }
      } else if (has_key_) {
        for (std::uint32_t x = 0; x < count; ++x) {
          const std::uint8_t* p = s + 3 * x;
          const bool key = p[0] == key_[0] && p[1] == key_[1] && p[2] == key_[2];
          out[x] = {p[0], p[1], p[2], std::uint8_t(key ? 0 : 255)};
        }
      } else {
        for (std::uint32_t x = 0; x < count; ++x) out[x] = {s[3 * x], s[3 * x + 1], s[3 * x + 2], 255};
      }
      return;
    case SPNG_COLOR_TYPE_INDEXED:
      if (depth == 8) {
        // Every index is below palette_size_, since IndicesInPalette refused any larger one, and
        // palette_ has 256 entries.
        for (std::uint32_t x = 0; x < count; ++x) out[x] = palette_[s[x]];
      } else {
        const int per_byte = 8 / depth;
        const unsigned mask = (1u << depth) - 1;
        for (std::uint32_t x = 0; x < count; ++x) {
          out[x] = palette_[s[x / per_byte] >> (8 - depth * (1 + int(x % per_byte))) & mask];
        }
      }
      return;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      if (depth == 16) {
        for (std::uint32_t x = 0; x < count; ++x) {
          const std::uint8_t level = Narrow16(Sample16(s + 4 * x));
          out[x] = {level, level, level, Narrow16(Sample16(s + 4 * x + 2))};
        }
      } else {
        for (std::uint32_t x = 0; x < count; ++x) out[x] = {s[2 * x], s[2 * x], s[2 * x], s[2 * x + 1]};
      }
      return;
    default:  // RGB with alpha
      if (depth == 16) {
        for (std::uint32_t x = 0; x < count; ++x) {
          const std::uint8_t* p = s + 8 * x;
          out[x] = {Narrow16(Sample16(p)), Narrow16(Sample16(p + 2)), Narrow16(Sample16(p + 4)), Narrow16(Sample16(p + 6))};
        }
      } else {
        // The file's bytes are already r, g, b, a for each pixel and are copied whole into out.
        std::memcpy(static_cast<void*>(out), s, std::size_t(count) * 4);
      }
      return;
  }
}

// y must be below the height and count at most the width; neither is checked.
void PngWholeStream::Row(int y, int count, Rgba8* out) {
  if (ihdr_.interlace_method == 0) {
    const Pass& pass = passes_[0];
    Widen(rows_.get() + pass.offset + std::size_t(y) * (1 + pass.stride) + 1, std::uint32_t(count), out);
    return;
  }
  // Every pixel of the row is in exactly one pass.
  for (const Pass& pass : passes_) {
    // A pass holds picture rows first_row, first_row + row_step, and so on. For example, row 6
    // takes pass 5's row 1 (columns 0, 2, ...) and pass 6's row 3 (columns 1, 3, ...).
    if (y < pass.first_row || (y - pass.first_row) % pass.row_step != 0) continue;
    const std::size_t r = std::size_t((y - pass.first_row) / pass.row_step);
    // Only columns below count are widened, so a partial row never writes past out.
    const std::uint32_t n = Count(std::uint32_t(count), pass.first_column, pass.column_step);
    Widen(rows_.get() + pass.offset + r * (1 + pass.stride) + 1, n, pass_row_.data());
    for (std::uint32_t k = 0; k < n; ++k) out[pass.first_column + int(k) * pass.column_step] = pass_row_[k];
  }
}

void PngWholeStream::Colors(int y, int count, TColor* out) {
  Row(y, count, widened_.data());
  // The alpha is dropped.
  for (int x = 0; x < count; ++x) {
    const Rgba8 p = widened_[std::size_t(x)];
    out[x] = RGB(p.r, p.g, p.b);
  }
}

// R5 = red div 8, G6 = green div 4, B5 = blue div 8.
void PngWholeStream::Words(int y, int count, std::uint16_t* out) {
  // For example, (255, 128, 64) gives 31 << 11 | 32 << 5 | 8 = 0xFC08.
  auto word = [](unsigned r, unsigned g, unsigned b) { return std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); };
  // Non-interlaced 8-bit RGB is read straight from rows_ without widening; the single pass starts
  // at offset 0.
  if (ihdr_.interlace_method == 0 && ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr_.bit_depth == 8) {
    const std::uint8_t* s = rows_.get() + std::size_t(y) * (1 + passes_[0].stride) + 1;
    for (int x = 0; x < count; ++x, s += 3) out[x] = word(s[0], s[1], s[2]);
    return;
  }
  Row(y, count, widened_.data());
  for (int x = 0; x < count; ++x) {
    const Rgba8 p = widened_[std::size_t(x)];
    out[x] = word(p.r, p.g, p.b);
  }
}

}  // namespace kelvane
