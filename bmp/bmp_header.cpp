#include "bmp_header.h"

#include <algorithm>
#include <cstdlib>

#include "bitmap.h"
#include "bmp_byte_reader.h"
#include "errors.h"

namespace kelvane {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// From this size on an info header holds the red, green and blue masks itself; a
// shorter one with bit-field coding has them right behind it.
constexpr std::uint32_t kHeaderWithMasksSize = 52;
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
  std::array<std::uint32_t, 3> masks{};
};

// Turns running out of bytes inside one part of the file into that part's failure.
template <class Failure, class Read>
auto ReadPart(Read read) {
  try {
    return read();
  } catch (const BmpByteReader::Exhausted&) {
    throw Failure();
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
  if (raw.header_size < kInfoHeaderSize) throw InvalidGraphic();
  // BITMAPINFOHEADER: signed width and height, planes, bits per pixel, compression,
  // image size, two resolutions, colours used, colours important; the longer versions
  // (V2 to V5) add the colour masks and more that this reader has no use for, and the
  // rest of a longer header is passed over unread.
  const std::uint32_t used = raw.header_size >= kHeaderWithMasksSize ? kHeaderWithMasksSize : kInfoHeaderSize;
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
  in.Skip(raw.header_size - used);
  return raw;
}

// Whether the reader decodes this depth stored this way.
bool IsDecoded(std::uint16_t bits_per_pixel, std::uint32_t compression) {
  switch (compression) {
    case std::uint32_t(BmpCompression::kRgb):
      return bits_per_pixel == 1 || bits_per_pixel == 4 || bits_per_pixel == 8 || bits_per_pixel == 16 ||
             bits_per_pixel == 24 || bits_per_pixel == 32;
    case std::uint32_t(BmpCompression::kRle8): return bits_per_pixel == 8;
    case std::uint32_t(BmpCompression::kRle4): return bits_per_pixel == 4;
    case std::uint32_t(BmpCompression::kBitFields): return bits_per_pixel == 16 || bits_per_pixel == 32;
    default: return false;  // JPEG, PNG and anything newer
  }
}

// Checks the shared fields against the limits and fills in the canonical header.
BmpHeader Canonical(const RawHeader& raw) {
  if (raw.planes != 1 || !IsDecoded(raw.bits_per_pixel, raw.compression)) throw InvalidGraphic();
  BmpHeader h;
  h.bits_per_pixel = raw.bits_per_pixel;
  h.compression = BmpCompression(raw.compression);
  h.top_down = raw.height < 0;
  const std::int64_t height = std::abs(raw.height);
  const bool run_length = h.compression == BmpCompression::kRle8 || h.compression == BmpCompression::kRle4;
  if (raw.width < 0 || (h.top_down && run_length)) throw InvalidGraphic();
  if (raw.width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension ||
      raw.width * height > Bitmap::kMaxPixels) {
    throw InvalidGraphic();
  }
  h.width = int(raw.width);
  h.height = int(height);
  if (h.compression == BmpCompression::kBitFields) {
    h.masks = raw.masks;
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
  if (file_header[0] != 'B' || file_header[1] != 'M') throw InvalidGraphic();
  const std::uint64_t pixel_offset = BmpByteReader(file_header.subspan(10)).U32();

  RawHeader raw = ReadPart<InvalidGraphic>([&] { return ReadInfoHeader(in); });
  h = Canonical(raw);

  const bool core = raw.header_size == kCoreHeaderSize;
  if (h.compression == BmpCompression::kBitFields && !raw.masks_inside) {
    ReadPart<StreamReadError>([&] {
      BmpByteReader masks(in.Take(12));
      for (auto& mask : h.masks) mask = masks.U32();
    });
  }

  // The colour table: as many entries as the colours-used field says, or when it says 0
  // (and always after a core header) as many as the depth can index. Entries beyond
  // what the depth can index are never used: they are passed over, not refused.
  const std::uint32_t entry_size = core ? 3 : 4;
  std::uint64_t declared = raw.colors_used;
  if (declared == 0 && h.bits_per_pixel <= 8) declared = 1u << h.bits_per_pixel;
  std::uint64_t entries = declared;
  if (h.bits_per_pixel <= 8) {
    entries = std::min<std::uint64_t>(declared, 1u << h.bits_per_pixel);
  } else if (declared > kMaxPaletteEntries) {
    throw InvalidGraphic();
  }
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

  const std::uint64_t pixel_bytes =
      raw.image_size != 0 ? raw.image_size : std::uint64_t(h.Stride()) * std::uint64_t(h.height);
  in.Limit(h.pixel_start + pixel_bytes);
  h.pixel_end = std::max(h.pixel_start, in.End());
  in.Seek(h.pixel_start);
  return h;
}

BmpHeader ParseBmpHeader(std::span<const std::uint8_t> file) {
  BmpInput in(file);
  return ParseBmpHeader(in);
}

}  // namespace kelvane
