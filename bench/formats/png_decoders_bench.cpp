// PNG decoding, to compare with the PNG reader: libspng row by row to 8-bit RGBA (the
// reader's way for a large picture), libpng's row reader to the same rows, libdeflate
// inflating the whole IDAT stream and nothing more (the floor of the reader's fast way),
// and the PNG reader itself both ways, to a picture over black. Every way checks the
// chunks' CRCs and the stream's Adler-32. First each file is decoded and the pixels
// compared (libpng with libspng, the reader's two ways with each other); then each way
// decodes all the files ROUNDS times, the ways interleaved, REPEAT times, and the median
// processor time of one pass over the files is printed per way.
//
//   kelvane_png_decoders_bench ROUNDS REPEAT FILE...
//
// The inflate-only way takes 8-bit RGB and RGBA files without interlacing, which is what
// the benchmark's corpora hold; it says so and stops on any other file.
#include <libdeflate.h>
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture_bytes.h"
#include "png_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes pixels;  // width * height * 4, reused from file to file
};

// libspng, row by row to RGBA8, a bad CRC failing the file: what our reader does.
void DecodeSpng(const Bytes& file, Rgba& out) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (ctx == nullptr) throw std::bad_alloc();
  struct Free {
    spng_ctx* ctx;
    ~Free() { spng_ctx_free(ctx); }
  } free_ctx{ctx};
  spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_png_buffer(ctx, file.data(), file.size());
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx, &ihdr)) throw std::runtime_error(spng_strerror(e));
  out.width = ihdr.width;
  out.height = ihdr.height;
  const std::size_t row_bytes = std::size_t(ihdr.width) * 4;
  out.pixels.resize(row_bytes * ihdr.height);
  if (int e = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
    throw std::runtime_error(spng_strerror(e));
  }
  for (;;) {
    spng_row_info info{};
    if (int e = spng_get_row_info(ctx, &info)) {
      if (e == SPNG_EOI) break;
      throw std::runtime_error(spng_strerror(e));
    }
    const int status = spng_decode_row(ctx, out.pixels.data() + info.row_num * row_bytes, row_bytes);
    if (status == SPNG_EOI) break;
    if (status != 0) throw std::runtime_error(spng_strerror(status));
  }
}

// libpng's row reader, widened to RGBA8 by its transforms.
struct MemoryInput {
  const Bytes* file;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep into, png_size_t wanted) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (wanted > input->file->size() - input->at) png_error(png, "the file ends early");
  std::memcpy(into, input->file->data() + input->at, wanted);
  input->at += wanted;
}

[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }
void Ignore(png_structp, png_const_charp) {}

void DecodeLibpng(const Bytes& file, Rgba& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  png_infop info = png_create_info_struct(png);
  struct Free {
    png_structp png;
    png_infop info;
    ~Free() { png_destroy_read_struct(&png, &info, nullptr); }
  } free_png{png, info};
  MemoryInput input{&file, 0};
  png_set_read_fn(png, &input, ReadFromMemory);
  // A damaged checksum fails the file, in ancillary chunks too.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  const std::size_t row_bytes = std::size_t(out.width) * 4;
  out.pixels.resize(row_bytes * out.height);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + y * row_bytes, nullptr);
  }
  png_read_end(png, nullptr);
}

// The whole IDAT stream inflated at once through libdeflate.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct DeflateState {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  Bytes idat;      // the IDAT chunks' data, joined
  Bytes filtered;  // (1 + row bytes) * height
  ~DeflateState() { libdeflate_free_decompressor(decompressor); }
};

void InflateWithLibdeflate(const Bytes& file, Rgba& out, DeflateState& state) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) throw std::runtime_error("no PNG signature");
  std::size_t at = 8;
  int colour_type = -1;
  state.idat.clear();
  bool ended = false;
  while (!ended) {
    if (file.size() - at < 12) throw std::runtime_error("the file ends early");
    const std::uint32_t length = BigEndian32(&file[at]);
    if (length > file.size() - at - 12) throw std::runtime_error("the file ends early");
    const std::uint8_t* type = &file[at + 4];
    const std::uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, 4 + std::size_t(length)) != BigEndian32(data + length)) {
      throw std::runtime_error("bad CRC");
    }
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) throw std::runtime_error("bad IHDR");
      out.width = BigEndian32(data);
      out.height = BigEndian32(data + 4);
      colour_type = data[9];
      if (data[8] != 8 || (colour_type != 2 && colour_type != 6) || data[12] != 0) {
        throw std::runtime_error("the inflate-only way takes 8-bit RGB and RGBA files without interlacing only");
      }
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      state.idat.insert(state.idat.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    at += 12 + std::size_t(length);
  }
  const std::size_t stride = std::size_t(out.width) * std::size_t(colour_type == 6 ? 4 : 3);
  state.filtered.resize((1 + stride) * out.height);
  // The exact size is known, so the stream must inflate to just that; libdeflate checks
  // the zlib header and the Adler-32 at the end.
  const libdeflate_result result = libdeflate_zlib_decompress(state.decompressor, state.idat.data(), state.idat.size(),
                                                              state.filtered.data(), state.filtered.size(), nullptr);
  if (result != LIBDEFLATE_SUCCESS) throw std::runtime_error("bad deflate stream");
}

// The PNG reader itself, to a picture over a background, both ways it decodes.
void DecodeReader(const Bytes& file, kelvane::PngDecoding decoding, kelvane::FullPicture& out) {
  out = kelvane::DecodePng(file, "bench.png", 0, decoding);
}

const char* const kWays[] = {"libspng", "libpng", "libdeflate-inflate-only", "reader-row-by-row", "reader-fastest"};
constexpr int kWayCount = 5;

void DecodeWith(int way, const Bytes& file, Rgba& out, DeflateState& state, kelvane::FullPicture& picture) {
  switch (way) {
    case 0: return DecodeSpng(file, out);
    case 1: return DecodeLibpng(file, out);
    case 2: return InflateWithLibdeflate(file, out, state);
    case 3: return DecodeReader(file, kelvane::PngDecoding::RowByRow, picture);
    default: return DecodeReader(file, kelvane::PngDecoding::Fastest, picture);
  }
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kelvane_png_decoders_bench ROUNDS REPEAT FILE...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const int repeat = std::atoi(argv[2]);
  std::vector<Bytes> files;
  for (int i = 3; i < argc; ++i) files.push_back(kelvane::ReadPictureBytes(argv[i]));

  DeflateState state;
  Rgba reference;
  Rgba other;
  kelvane::FullPicture picture;
  kelvane::FullPicture row_by_row;
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    DecodeSpng(files[i], reference);
    pixels += std::size_t(reference.width) * reference.height;
    DecodeLibpng(files[i], other);
    if (other.width != reference.width || other.height != reference.height || other.pixels != reference.pixels) {
      std::fprintf(stderr, "%s: libpng gives other pixels than libspng\n", argv[3 + i]);
      return 1;
    }
    DecodeReader(files[i], kelvane::PngDecoding::RowByRow, row_by_row);
    DecodeReader(files[i], kelvane::PngDecoding::Fastest, picture);
    if (picture.pixels != row_by_row.pixels) {
      std::fprintf(stderr, "%s: the reader's two ways give other pixels\n", argv[3 + i]);
      return 1;
    }
  }
  std::printf("same pixels: libpng matches libspng, the reader's two ways match "
              "each other on %zu files\n", files.size());

  std::vector<double> seconds[kWayCount];
  for (int r = 0; r < repeat; ++r) {
    for (int k = 0; k < kWayCount; ++k) {
      const int way = (k + r) % kWayCount;
      const std::clock_t start = std::clock();
      for (int round = 0; round < rounds; ++round) {
        for (const Bytes& file : files) DecodeWith(way, file, other, state, picture);
      }
      seconds[way].push_back(double(std::clock() - start) / CLOCKS_PER_SEC / rounds);
    }
  }
  std::printf("%zu files, %.1f Mpixel: processor ms of one pass (median of %d runs of %d rounds)\n", files.size(),
              double(pixels) / 1e6, repeat, rounds);
  std::printf("%-24s %9s %9s %10s\n", "way", "ms", "Mpixel/s", "x libspng");
  double spng = 0;
  for (int way = 0; way < kWayCount; ++way) {
    std::vector<double>& s = seconds[way];
    std::sort(s.begin(), s.end());
    const double median = s[s.size() / 2];
    if (way == 0) spng = median;
    std::printf("%-24s %9.1f %9.1f %10.2f\n", kWays[way], median * 1e3, double(pixels) / 1e6 / median, median / spng);
  }
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}
