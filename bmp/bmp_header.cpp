#include "bmp_header.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bitmap.h"
#include "bmp_byte_reader.h"
#include "errors.h"
#include "picture_limits.h"

namespace kelvane {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// From this size on an info header holds the red, green and blue masks itself; a
// shorter one with bit-field coding has them right behind it.
constexpr std::uint32_t kHeaderWithMasksSize = 52;
// From this size on it holds the alpha mask too (BITMAPV3INFOHEADER and longer).
constexpr std::uint32_t kHeaderWithAlphaSize = 56;
// OS/2's BITMAPINFOHEADER2: the same fields as the 40-byte header up to the colours
// important, but compression 3 and 4 mean Huffman 1D and RLE24 there.
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kMaxPaletteEntries = 256;

// The header fields that the core and info headers share, before they are checked.
struct RawHeader {
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top to bottom
  std::uint16_t planes = 0;
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t image_size = 0;   // 0: not given
  std::uint32_t colors_used = 0;  // 0: the depth's default
  bool masks_inside = false;
  bool alpha_inside = false;
  std::array<std::uint32_t, 3> masks{};
  std::uint32_t alpha_mask = 0;

  bool Os2() const { return header_size == kOs2HeaderSize; }
};

// Turns running out of bytes inside one part of the file into that part's failure.
template <class Failure, class Read>
auto ReadPart(Read read, Failure failure = Failure()) {
  try {
    return read();
  } catch (const BmpByteReader::Exhausted&) {
    throw failure;
  }
}

RawHeader ReadInfoHeader(BmpInput& in) {
  RawHeader raw;
  raw.header_size = BmpByteReader(in.Take(4)).U32();
  if (raw.header_size == kCoreHeaderSize) {
    // BITMAPCOREHEADER: unsigned 16-bit width and height, planes, bits per pixel.
    BmpByteReader header(in.Take(kCoreHeaderSize - 4));
    raw.width = header.U16();
    raw.height = header.U16();
    raw.planes = header.U16();
    raw.bits_per_pixel = header.U16();
    return raw;
  }
  if (raw.header_size < kInfoHeaderSize) {
    throw InvalidGraphic("info header size " + std::to_string(raw.header_size) + " is not supported");
  }
  // BITMAPINFOHEADER: signed width and height, planes, bits per pixel, compression,
  // image size, two resolutions, colours used, colours important; the longer versions
  // add the red, green and blue masks (V2), the alpha mask (V3) and more (V4, V5: colour
  // space, profile) that this reader has no use for; the rest of a longer header is
  // passed over unread.
  const std::uint32_t used = raw.header_size >= kHeaderWithAlphaSize  ? kHeaderWithAlphaSize
                             : raw.header_size >= kHeaderWithMasksSize ? kHeaderWithMasksSize
                                                                       : kInfoHeaderSize;
  BmpByteReader header(in.Take(used - 4));
  raw.width = header.I32();
  raw.height = header.I32();
  raw.planes = header.U16();
  raw.bits_per_pixel = header.U16();
  raw.compression = header.U32();
  raw.image_size = header.U32();
  header.Skip(8);
  raw.colors_used = header.U32();
  header.Skip(4);
  if (raw.header_size >= kHeaderWithMasksSize) {
    raw.masks_inside = true;
    for (auto& mask : raw.masks) mask = header.U32();
  }
  if (raw.header_size >= kHeaderWithAlphaSize) {
    raw.alpha_inside = true;
    raw.alpha_mask = header.U32();
  }
  in.Skip(raw.header_size - used);
  return raw;
}

// "compression 4 (RLE24)": the field's value and what it means in this header.
std::string CompressionText(const RawHeader& raw) {
  static constexpr const char* kNames[] = {"RGB", "RLE8", "RLE4", "bit fields", "JPEG", "PNG", "alpha bit fields"};
  const std::uint32_t c = raw.compression;
  std::string name;
  if (raw.Os2() && c == 3) {
    name = "Huffman 1D";
  } else if (raw.Os2() && c == 4) {
    name = "RLE24";
  } else if (c < std::size(kNames)) {
    name = kNames[c];
  } else if (c >= 11 && c <= 13) {
    name = c == 11 ? "CMYK" : c == 12 ? "CMYK RLE8" : "CMYK RLE4";
  }
  return "compression " + std::to_string(c) + (name.empty() ? "" : " (" + name + ")");
}

// Why the reader does not decode this depth stored this way; empty when it does.
std::string Undecoded(const RawHeader& raw) {
  const std::uint16_t bits = raw.bits_per_pixel;
  const auto needs = [&](const char* depths) {
    return CompressionText(raw) + " needs " + depths + " bits per pixel, not " + std::to_string(bits);
  };
  // OS/2 gives these two values meanings of its own, which this reader does not decode.
  if (raw.Os2() && (raw.compression == 3 || raw.compression == 4)) return CompressionText(raw) + " is not supported";
  switch (raw.compression) {
    case std::uint32_t(BmpCompression::kRgb):
      if (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) return {};
      return std::to_string(bits) + " bits per pixel are not supported";
    case std::uint32_t(BmpCompression::kRle8): return bits == 8 ? std::string() : needs("8");
    case std::uint32_t(BmpCompression::kRle4): return bits == 4 ? std::string() : needs("4");
    case std::uint32_t(BmpCompression::kBitFields):
    case std::uint32_t(BmpCompression::kAlphaBitFields):
      return bits == 16 || bits == 32 ? std::string() : needs("16 or 32");
    // The embedded picture has its own depth; the field is 0 or what the writer chose.
    case std::uint32_t(BmpCompression::kJpeg):
    case std::uint32_t(BmpCompression::kPng): return {};
    default: return CompressionText(raw) + " is not supported";
  }
}

// Checks the shared fields against the limits and fills in the canonical header.
BmpHeader Canonical(const RawHeader& raw) {
  if (raw.planes != 1) throw InvalidGraphic("planes must be 1");
  if (const std::string why = Undecoded(raw); !why.empty()) throw InvalidGraphic(why);
  BmpHeader h;
  h.compression = BmpCompression(raw.compression);
  h.bits_per_pixel = h.Embedded() ? 0 : raw.bits_per_pixel;
  h.top_down = raw.height < 0;
  const std::int64_t height = std::abs(raw.height);
  const bool run_length = h.compression == BmpCompression::kRle8 || h.compression == BmpCompression::kRle4;
  if (raw.width < 0) throw InvalidGraphic("width " + std::to_string(raw.width));
  if (h.top_down && run_length) throw InvalidGraphic("run-length data cannot be stored top to bottom");
  if (raw.width > kMaxPictureSide || height > kMaxPictureSide || raw.width * height > kMaxPicturePixels) {
    throw InvalidGraphic("its picture of " + std::to_string(raw.width) + " x " + std::to_string(height) +
                         " pixels is larger than " + std::to_string(kMaxPictureSide) + " x " +
                         std::to_string(kMaxPictureSide) + " or " + std::to_string(kMaxPicturePixels) +
                         " pixels");
  }
  h.width = int(raw.width);
  h.height = int(height);
  if (h.compression == BmpCompression::kBitFields || h.compression == BmpCompression::kAlphaBitFields) {
    h.masks = raw.masks;
    // Only bit-field coding declares what a pixel's bits mean: the fourth byte of a
    // 32-bit pixel without it is unspecified (often left over, often 0), never alpha.
    h.alpha_mask = raw.alpha_mask;
  } else if (h.bits_per_pixel == 16) {
    h.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (h.bits_per_pixel == 32) {
    h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
  return h;
}

}  // namespace

BmpHeader ParseBmpHeader(BmpInput& in) {
  BmpHeader h;
  if (in.End() == 0) {
    h.empty = true;
    return h;
  }
  // BITMAPFILEHEADER: "BM", file size, two reserved words, pixel data offset.
  const auto file_header = ReadPart<StreamReadError>([&] { return in.Take(kFileHeaderSize); });
  if (file_header[0] != 'B' || file_header[1] != 'M') throw InvalidGraphic("it does not begin with BM");
  const std::uint64_t pixel_offset = BmpByteReader(file_header.subspan(10)).U32();

  RawHeader raw = ReadPart([&] { return ReadInfoHeader(in); }, InvalidGraphic("the file ends inside its info header"));
  h = Canonical(raw);

  const bool core = raw.header_size == kCoreHeaderSize;
  // Behind a 40-byte header: the red, green and blue masks, and with alpha bit fields
  // the alpha mask.
  const bool alpha_fields = h.compression == BmpCompression::kAlphaBitFields;
  if ((h.compression == BmpCompression::kBitFields || alpha_fields) && !raw.masks_inside) {
    ReadPart<StreamReadError>([&] {
      BmpByteReader masks(in.Take(alpha_fields ? 16 : 12));
      for (auto& mask : h.masks) mask = masks.U32();
      if (alpha_fields) h.alpha_mask = masks.U32();
    });
  }

  // The colour table: as many entries as the colours-used field says, or when it says 0
  // (and always after a core header) as many as the depth can index. Entries beyond
  // what the depth can index are never used: they are passed over, not refused, at any
  // depth (bmpsuite's rgb24largepal.bmp holds 300 entries at 24 bits, where none is
  // used; of such a table only the first 256 entries are read).
  const std::uint32_t entry_size = core ? 3 : 4;
  const bool indexed = h.bits_per_pixel >= 1 && h.bits_per_pixel <= 8;
  std::uint64_t declared = raw.colors_used;
  if (declared == 0 && indexed) declared = 1u << h.bits_per_pixel;
  std::uint64_t entries = std::min<std::uint64_t>(declared, indexed ? 1u << h.bits_per_pixel : kMaxPaletteEntries);
  const std::uint64_t table_start = in.Position();
  // Some writers store a shorter table than the depth implies and say so only through
  // the pixel data offset (bmpsuite's pal8os2sp.bmp holds 252 entries at 8 bits): an
  // offset inside the table ends the table there, at its last whole entry.
  const bool offset_inside_table = pixel_offset >= table_start && pixel_offset < table_start + entries * entry_size;
  if (offset_inside_table) entries = (pixel_offset - table_start) / entry_size;
  ReadPart<StreamReadError>([&] {
    // RGBTRIPLE (blue, green, red) after a core header, RGBQUAD (blue, green, red,
    // reserved) after the others.
    BmpByteReader table(in.Take(std::size_t(entries * entry_size)));
    for (std::uint64_t i = 0; i < entries; ++i) {
      const auto entry = table.Take(entry_size);
      h.palette[i] = RGB(entry[2], entry[1], entry[0]);
    }
  });

  // The pixels normally follow the colour table. Some writers leave a gap and say so in
  // the offset field; an offset that points back into the headers, or beyond the end of
  // the file, is taken for a careless writer's and ignored. After a table longer than
  // the depth can index, the pixels follow the whole table unless the offset says
  // otherwise.
  const std::uint64_t table_end = table_start + declared * entry_size;
  if (pixel_offset >= in.Position() && pixel_offset <= in.End()) {
    h.pixel_start = pixel_offset;
  } else {
    h.pixel_start = std::max(in.Position(), std::min(table_end, in.End()));
  }

  // A JPEG or PNG file ends where the image-size field says, or else at the file's end.
  if (raw.image_size != 0) {
    in.Limit(h.pixel_start + raw.image_size);
  } else if (!h.Embedded()) {
    in.Limit(h.pixel_start + std::uint64_t(h.Stride()) * std::uint64_t(h.height));
  }
  h.pixel_end = std::max(h.pixel_start, in.End());
  in.Seek(h.pixel_start);
  return h;
}

BmpHeader ParseBmpHeader(std::span<const std::uint8_t> file) {
  BmpInput in(file);
  return ParseBmpHeader(in);
}

}  // namespace kelvane
