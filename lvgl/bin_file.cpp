/*
 * Writes and reads the binary image files of LVGL 9 and turns their data into RGBA pixels. BinFile
 * joins BinFileHeader with StoredData. For reading, CheckLayout checks the 12-byte header, and the
 * compressed-data header after it, against each other, against the reader's limits and against the
 * file's size. It does this before any memory is taken for the data. ReadBinFile then copies the
 * data or decompresses it, and UnpackImage widens each colour format to Rgba8. CheckBinFileHeaders
 * runs the same checks on a file's head alone; IsBinFile is a looser test that returns false where
 * the others throw.
 */
#include "bin_file.h"

#include <algorithm>
#include <string>

#include "lvgl_error.h"

namespace kelvane::lvgl {

namespace {

// Little-endian: b[at] is the low byte, so the bytes 0x34, 0x12 give 0x1234. at + 1 must lie
// within b.
std::uint32_t Get16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint32_t(b[at] | b[at + 1] << 8); }

// Two 16-bit halves, the one at at being the low half.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

// Only the low byte's two hex digits are written, which is enough for the 8-bit header fields it
// names.
std::string Hex(unsigned v) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// Five and six bits widened to eight: the top bits repeated below, so that 0 stays 0
// and the top level becomes 255.
std::uint8_t Widen5(unsigned v) { return std::uint8_t(v << 3 | v >> 2); }
// Worked through, the top level comes out as 255: Widen6(63) is 252 | 3, and Widen5(31) is 248 |
// 7.
std::uint8_t Widen6(unsigned v) { return std::uint8_t(v << 2 | v >> 4); }

// low comes first in the file. Red is the top 5 bits, green the middle 6 and blue the low 5, so
// 0x00, 0xF8 gives red 255, green 0, blue 0.
Rgba8 From565(std::uint8_t low, std::uint8_t high, std::uint8_t alpha) {
  const unsigned w = unsigned(low) | unsigned(high) << 8;
  return Rgba8{Widen5(w >> 11), Widen6((w >> 5) & 0x3F), Widen5(w & 0x1F), alpha};
}

}  // namespace

// Width, height and stride are each written low byte first, and only their low 16 bits are kept.
// The premultiplied flag is never set, and the two reserved bytes are zero.
std::array<std::uint8_t, kHeaderBytes> BinFileHeader(const Image& image, Compression compression) {
  const std::uint16_t flags = compression == Compression::none ? 0 : kFlagCompressed;
  return {kHeaderMagic,
          std::uint8_t(image.format),
          std::uint8_t(flags),
          std::uint8_t(flags >> 8),
          std::uint8_t(image.width),
          std::uint8_t(image.width >> 8),
          std::uint8_t(image.height),
          std::uint8_t(image.height >> 8),
          std::uint8_t(image.stride),
          std::uint8_t(image.stride >> 8),
          0,
          0};
}

// Everything after the 12-byte header is what StoredData returns for this compression.
std::vector<std::uint8_t> BinFile(const Image& image, Compression compression) {
  const std::array<std::uint8_t, kHeaderBytes> header = BinFileHeader(image, compression);
  std::vector<std::uint8_t> out(header.begin(), header.end());
  const std::vector<std::uint8_t> data = StoredData(image, compression);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Unlike CheckLayout it neither throws nor checks a stride against the row, the pixel and data
// limits, or the premultiplied flag beyond refusing any flag but kFlagCompressed.
bool IsBinFile(std::span<const std::uint8_t> head, std::uint64_t size) {
  if (head.size() < kHeaderBytes || head[0] != kHeaderMagic) return false;
  const auto format = ColorFormatOfCode(head[1]);
  const std::uint32_t flags = Get16(head, 2);
  if (!format || (flags & ~std::uint32_t(kFlagCompressed)) != 0 || Get16(head, 4) == 0 || Get16(head, 6) == 0) {
    return false;
  }
  // Uncompressed, the file is exactly the header and DataBytes of the format, the height (bytes 6
  // and 7) and the stride (bytes 8 and 9).
  if (!(flags & kFlagCompressed)) return size == kHeaderBytes + std::uint64_t(DataBytes(*format, Get16(head, 6), Get16(head, 8)));
  // The compressed-data header: method, compressed size, decompressed size.
  constexpr std::size_t kCompressedHeaderBytes = 12;
  if (head.size() < kHeaderBytes + kCompressedHeaderBytes) return false;
  // Compressed, the file is both 12-byte headers and the compressed size found at bytes 16 to 19.
  return size == kHeaderBytes + kCompressedHeaderBytes + std::uint64_t(Get32(head, kHeaderBytes + 4));
}

namespace {

// What the headers declare, checked against each other and against the file's size.
struct Layout {
  // The format, sides and decompressed size that CheckLayout returns, all checked. compression is
  // meaningful only when compressed is set.
  ColorFormat format = ColorFormat::rgb565;
  std::int64_t width = 0, height = 0, stride = 0;
  std::int64_t data_bytes = 0;  // decompressed
  bool compressed = false;
  Compression compression = Compression::none;
};

// The checks run in order, each relying on the ones before it. Every size is held in 64 bits, so
// the product of two 16-bit sides cannot overflow.
Layout CheckLayout(std::span<const std::uint8_t> head, std::uint64_t file_bytes) {
  if (file_bytes < kHeaderBytes) {
    throw LvglError("the file ends inside the 12-byte image header, after " + std::to_string(file_bytes) + " bytes");
  }
  if (head[0] != kHeaderMagic) {
    throw LvglError("no LVGL 9 image: the header's magic is " + Hex(head[0]) + ", not " + Hex(kHeaderMagic));
  }
  const auto format = ColorFormatOfCode(head[1]);
  if (!format) {
    throw LvglError("colour format " + Hex(head[1]) + " is none of those read (" + ColorFormatNames() + ")");
  }
  const std::uint32_t flags = Get16(head, 2);
  const std::int64_t width = Get16(head, 4), height = Get16(head, 6), stride = Get16(head, 8);
  const std::string size_text = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (flags & kFlagPremultiplied) throw LvglError("colours premultiplied by their alpha are not read");
  if (width == 0 || height == 0) throw LvglError("an image of " + size_text + " holds no picture");
  // Both sides are at most 65535, so this product is at most about 2^32.
  if (width * height > kMaxPixels) {
    throw LvglError("its picture of " + size_text + " is larger than " + std::to_string(kMaxPixels) + " pixels");
  }
  const std::int64_t row = RowBytes(*format, width);
  if (stride < row) {
    throw LvglError("a stride of " + std::to_string(stride) + " bytes is shorter than a row of " + std::to_string(width) +
                    " pixels in " + InfoOf(*format).name + " (" + std::to_string(row) + " bytes)");
  }
  const std::int64_t expected = DataBytes(*format, height, stride);
  if (expected > kMaxDataBytes) {
    throw LvglError("its data of " + std::to_string(expected) + " bytes is larger than " +
                    std::to_string(kMaxDataBytes) + " bytes");
  }
  Layout layout{*format, width, height, stride, expected, (flags & kFlagCompressed) != 0, Compression::none};
  // The subtraction cannot wrap, because file_bytes was checked to be at least kHeaderBytes.
  const std::uint64_t rest = file_bytes - kHeaderBytes;
  const std::string expected_text = std::to_string(expected) + " bytes";

  if (!layout.compressed) {
    if (rest != std::uint64_t(expected)) {
      throw LvglError("data of " + std::to_string(rest) + " bytes where the header declares " + expected_text);
    }
    return layout;
  }

  // This check comes before anything is read from head past its 12th byte. For that, head must
  // hold the full 24 bytes whenever the file does.
  if (rest < 12) throw LvglError("the file ends inside the 12-byte compressed-data header");
  const std::span<const std::uint8_t> compressed_header = head.subspan(kHeaderBytes);
  // The method is only the low 4 bits of the first word; the bits above them are ignored.
  const std::uint32_t method = Get32(compressed_header, 0) & 0x0F;
  const std::uint64_t compressed_size = Get32(compressed_header, 4), decompressed_size = Get32(compressed_header, 8);
  if (method != std::uint32_t(Compression::rle) && method != std::uint32_t(Compression::lz4)) {
    throw LvglError("compression method " + std::to_string(method) + " is neither RLE (1) nor LZ4 (2)");
  }
  layout.compression = Compression(method);
  // The earlier check that rest is at least 12 keeps rest - 12 from wrapping.
  if (rest - 12 != compressed_size) {
    throw LvglError("compressed data of " + std::to_string(rest - 12) + " bytes where its header declares " +
                    std::to_string(compressed_size) + " bytes");
  }
  if (decompressed_size != std::uint64_t(expected)) {
    throw LvglError("a decompressed size of " + std::to_string(decompressed_size) + " bytes where the image takes " +
                    expected_text);
  }
  const int block = RleBlockSize(*format);
  // This refuses a declared size that no stream of compressed_size bytes could expand to.
  // Decompression would otherwise allocate for a claim the data cannot meet.
  if (decompressed_size > MostDecompressedBytes(layout.compression, compressed_size, block)) {
    throw LvglError(std::to_string(compressed_size) + " bytes of " + NameOf(layout.compression) +
                    " data cannot give the " + expected_text + " declared");
  }
  // This is the opposite bound: more compressed bytes than any compression of the declared size
  // would need.
  if (compressed_size > MostCompressedBytes(decompressed_size)) {
    throw LvglError(std::to_string(compressed_size) + " bytes of " + NameOf(layout.compression) +
                    " data are more than the " + expected_text + " declared take compressed");
  }
  return layout;
}

}  // namespace

// head is cut to 24 bytes. Take a 20-byte head of a compressed file with file_bytes 1000: the file
// is treated as 20 bytes long, rest is 8, and CheckLayout throws that the file ends inside the
// compressed-data header.
void CheckBinFileHeaders(std::span<const std::uint8_t> head, std::uint64_t file_bytes) {
  // A head shorter than the headers is all there is of the file.
  CheckLayout(head.first(std::min(head.size(), kHeadersBytes)),
              head.size() < kHeadersBytes ? std::min<std::uint64_t>(file_bytes, head.size()) : file_bytes);
}

Image ReadBinFile(std::span<const std::uint8_t> bytes) {
  const Layout layout = CheckLayout(bytes, bytes.size());
  Image image;
  image.format = layout.format;
  image.width = int(layout.width);
  image.height = int(layout.height);
  image.stride = int(layout.stride);
  // CheckLayout has already confirmed that bytes holds the header and exactly the data it
  // declares.
  const std::span<const std::uint8_t> rest = bytes.subspan(kHeaderBytes);
  if (!layout.compressed) {
    image.data.assign(rest.begin(), rest.end());
    return image;
  }
  // packed skips the compressed-data header. Since rest - 12 equals the compressed size, packed is
  // exactly the compressed data.
  const std::span<const std::uint8_t> packed = rest.subspan(12);
  const std::size_t size = std::size_t(layout.data_bytes);
  image.data = layout.compression == Compression::rle ? DecompressRle(packed, RleBlockSize(layout.format), size)
                                                      : DecompressLz4(packed, size);
  return image;
}

RgbaPicture UnpackImage(const Image& image) {
  RgbaPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
  const ColorFormatInfo& info = InfoOf(image.format);
  const std::size_t width = std::size_t(image.width), height = std::size_t(image.height);
  const std::size_t stride = std::size_t(image.stride);
  const std::uint8_t* palette = image.data.data();
  // The data holds the palette first, at 4 bytes an entry, then height rows of stride bytes each,
  // then, for rgb565a8, the alpha plane after them.
  const std::uint8_t* rows = palette + std::size_t(info.palette_entries) * 4;
  const std::uint8_t* alpha_plane = rows + height * stride;
  // One loop per format; pixel(row, x, y) gives a row's pixel x.
  auto each_pixel = [&](auto pixel) {
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* in = rows + y * stride;
      Rgba8* out = picture.pixels.data() + y * width;
      for (std::size_t x = 0; x < width; ++x) out[x] = pixel(in, x, y);
    }
  };
  switch (image.format) {
    case ColorFormat::rgb565:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) { return From565(in[2 * x], in[2 * x + 1], 255); });
      break;
    case ColorFormat::rgb565a8:
      each_pixel([&](const std::uint8_t* in, std::size_t x, std::size_t y) {
        // The alpha plane's rows lie stride / 2 bytes apart. The colour rows take two bytes a
        // pixel, and the alpha plane one.
        return From565(in[2 * x], in[2 * x + 1], alpha_plane[y * (stride / 2) + x]);
      });
      break;
    case ColorFormat::rgb888:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) {
        // The bytes are stored as blue, green, red; argb8888 and xrgb8888 add a fourth byte after
        // them.
        return Rgba8{in[3 * x + 2], in[3 * x + 1], in[3 * x], 255};
      });
      break;
    case ColorFormat::argb8888:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) {
        return Rgba8{in[4 * x + 2], in[4 * x + 1], in[4 * x], in[4 * x + 3]};
      });
      break;
    case ColorFormat::xrgb8888:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) {
        return Rgba8{in[4 * x + 2], in[4 * x + 1], in[4 * x], 255};
      });
      break;
    case ColorFormat::l8:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) { return Rgba8{in[x], in[x], in[x], 255}; });
      break;
    case ColorFormat::a8:
      each_pixel([](const std::uint8_t* in, std::size_t x, std::size_t) { return Rgba8{0, 0, 0, in[x]}; });
      break;
    case ColorFormat::i1:
    case ColorFormat::i2:
    case ColorFormat::i4:
    case ColorFormat::i8: {
      const int bits = info.bits;
      // mask keeps one index, for example 15 for i4.
      const unsigned mask = (1u << bits) - 1;
      each_pixel([&](const std::uint8_t* in, std::size_t x, std::size_t) {
        const std::size_t bit = x * std::size_t(bits);
        // Indices are packed from each byte's most significant bits. For i2 at x = 5, bit is 10,
        // so the index is (in[1] >> 4) & 3. Each palette entry is blue, green, red, alpha.
        const std::uint8_t* entry = palette + 4 * ((in[bit / 8] >> (8 - bits - int(bit % 8))) & mask);
        return Rgba8{entry[2], entry[1], entry[0], entry[3]};
      });
      break;
    }
  }
  return picture;
}

RgbaPicture DecodeBinFile(std::span<const std::uint8_t> bytes) { return UnpackImage(ReadBinFile(bytes)); }

}  // namespace kelvane::lvgl
