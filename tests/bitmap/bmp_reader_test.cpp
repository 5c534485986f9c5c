#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bmp_builder.h"
#include "bmp_test_util.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::BmpBuilder;
using test::Bytes;
using test::MessageOf;
using test::Rows;

constexpr TColor kBlack = 0;
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);

// Sixteen distinct colours, none of them black, so that a pixel the file never sets
// (black) is told apart from colour-table entry 0.
std::vector<TColor> Palette16() {
  std::vector<TColor> p;
  for (std::uint8_t i = 0; i < 16; ++i) p.push_back(RGB(std::uint8_t(i * 16 + 1), std::uint8_t(200 - i), 7));
  return p;
}
TColor P(int i) { return Palette16()[std::size_t(i)]; }

BmpBuilder With(BmpBuilder b, int bits, std::uint32_t compression, int width, int height,
                std::vector<TColor> palette, Bytes pixels) {
  b.bits_per_pixel = std::uint16_t(bits);
  b.compression = compression;
  b.width = width;
  b.height = height;
  b.palette = std::move(palette);
  b.pixels = std::move(pixels);
  return b;
}
BmpBuilder With(int bits, std::uint32_t compression, int width, int height, std::vector<TColor> palette,
                Bytes pixels) {
  return With(BmpBuilder{}, bits, compression, width, height, std::move(palette), std::move(pixels));
}
BmpBuilder WithMasks(BmpBuilder b, std::vector<std::uint32_t> masks) {
  b.masks = std::move(masks);
  return b;
}
BmpBuilder WithHeader(BmpBuilder b, BmpBuilder::Header header) {
  b.header = header;
  return b;
}
BmpBuilder WithImageSize(BmpBuilder b, std::uint32_t size) {
  b.image_size = size;
  return b;
}
BmpBuilder WithColorsUsed(BmpBuilder b, std::uint32_t used) {
  b.colors_used = used;
  return b;
}

BmpBuilder WithGap(BmpBuilder b, std::uint32_t gap, std::optional<std::uint32_t> offset) {
  b.gap = gap;
  b.offset = offset;
  return b;
}

struct DecodeCase {
  const char* what;
  BmpBuilder file;
  Rows expected;  // top row first
  bool cut_short = false;
};

// Pixel rows below are stored as in the file: bottom row first unless the height is
// negative, each padded to 4 bytes.
TEST(BmpReaderTest, DecodesEachDepthAndCompressionWithExactColours) {
  const DecodeCase cases[] = {
      {"1 bit", With(1, 0, 3, 2, {kRed, kBlue}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}),
       {{kRed, kBlue, kRed}, {kBlue, kRed, kBlue}}},
      {"4 bits", With(4, 0, 3, 2, Palette16(), {0x30, 0x40, 0, 0, 0x12, 0xF0, 0, 0}),
       {{P(1), P(2), P(15)}, {P(3), P(0), P(4)}}},
      // Three table entries: index 5 lies beyond them and reads as black.
      {"8 bits, short colour table", With(8, 0, 3, 1, {kRed, kGreen, kBlue}, {2, 5, 0, 0}), {{kBlue, kBlack, kRed}}},
      // 5-5-5: a full channel reads 255; 16 of 31 widens to 132, 1 of 31 to 8.
      {"16 bits", With(16, 0, 4, 1, {}, {0xFF, 0x7F, 0x00, 0x7C, 0x00, 0x02, 0x01, 0x00}),
       {{kWhite, kRed, RGB(0, 132, 0), RGB(0, 0, 8)}}},
      // 5-6-5 masks: 1 of 63 green widens to 4.
      {"16 bits, 5-6-5 masks",
       WithMasks(With(16, 3, 4, 1, {}, {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0x1F, 0x00}), {0xF800, 0x07E0, 0x001F}),
       {{kRed, kGreen, RGB(0, 4, 0), kBlue}}},
      // 4-4-4 masks: 15 reads 255, 8 reads 0x88.
      {"16 bits, 4-4-4 masks", WithMasks(With(16, 3, 2, 1, {}, {0x00, 0x0F, 0x8F, 0x00}), {0x0F00, 0x00F0, 0x000F}),
       {{kRed, RGB(0, 0x88, 255)}}},
      {"16 bits, masks inside a V4 header",
       WithHeader(WithMasks(With(16, 3, 2, 1, {}, {0x00, 0xF8, 0x1F, 0x00}), {0xF800, 0x07E0, 0x001F}),
                  BmpBuilder::Header::kV4),
       {{kRed, kBlue}}},
      {"24 bits", With(24, 0, 2, 2, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
       {{RGB(9, 8, 7), RGB(12, 11, 10)}, {RGB(3, 2, 1), RGB(6, 5, 4)}}},
      // The fourth byte of each pixel is not a colour.
      {"32 bits", With(32, 0, 2, 1, {}, {1, 2, 3, 0xFF, 4, 5, 6, 0x80}), {{RGB(3, 2, 1), RGB(6, 5, 4)}}},
      // 10-10-10: the top 8 of 10 bits are kept.
      {"32 bits, 10-10-10 masks",
       WithMasks(With(32, 3, 1, 1, {}, {0x01, 0x00, 0xF8, 0x3F}), {0x3FF00000, 0x000FFC00, 0x000003FF}),
       {{RGB(255, 0x80, 0)}}},
      // Channels in the top three bytes.
      {"32 bits, high masks",
       WithMasks(With(32, 3, 1, 1, {}, {0xAA, 0x03, 0x02, 0x01}), {0xFF000000, 0x00FF0000, 0x0000FF00}),
       {{RGB(1, 2, 3)}}},
      // Core header: 3-byte colour-table entries, 16 of them at 4 bits.
      {"core header, 4 bits", WithHeader(With(4, 0, 2, 1, Palette16(), {0x9A, 0, 0, 0}), BmpBuilder::Header::kCore),
       {{P(9), P(10)}}},
      {"core header, 24 bits", WithHeader(With(24, 0, 1, 1, {}, {1, 2, 3, 0}), BmpBuilder::Header::kCore),
       {{RGB(3, 2, 1)}}},
      // 8-bit run-length: a run, an absolute run with its pad byte, an end of line, a
      // delta (right 2, up 1), an end of bitmap and then a run that must not be read.
      {"8-bit run-length, every escape",
       WithImageSize(With(8, 1, 5, 3, Palette16(),
                          {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 1, 2, 0, 2, 2, 1, 2, 3, 0, 1, 9, 9}),
                     22),
       {{kBlack, kBlack, kBlack, P(3), P(3)}, {P(2), kBlack, kBlack, kBlack, kBlack}, {P(1), P(1), P(2), P(3), P(1)}}},
      // 4-bit run-length: a run alternating two indices, an end of line, an absolute
      // run of three, a delta right 1, a run of one and an end of bitmap.
      {"4-bit run-length, every escape",
       WithImageSize(With(4, 2, 5, 2, Palette16(), {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 1, 0x60, 0, 1}),
                     16),
       {{P(3), P(4), P(5), kBlack, P(6)}, {P(1), P(2), P(1), P(2), P(1)}}},
      // The offset field names where the pixels start when a writer leaves a gap; an
      // offset into the headers or past the end is a careless writer's and is ignored.
      {"pixels after a gap", WithGap(With(24, 0, 1, 1, {}, {1, 2, 3, 0}), 6, std::nullopt), {{RGB(3, 2, 1)}}},
      {"offset into the headers", WithGap(With(24, 0, 1, 1, {}, {1, 2, 3, 0}), 0, 0), {{RGB(3, 2, 1)}}},
      {"offset past the end", WithGap(With(24, 0, 1, 1, {}, {1, 2, 3, 0}), 0, 1000), {{RGB(3, 2, 1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bitmap;
    bitmap.LoadFromBytes(c.file.Build());
    EXPECT_EQ(bitmap.Width(), int(c.expected[0].size()));
    EXPECT_EQ(bitmap.Height(), int(c.expected.size()));
    EXPECT_EQ(test::RowsOf(bitmap), c.expected);
    EXPECT_FALSE(bitmap.CutShort());
  }
}

TEST(BmpReaderTest, TopDownAndBottomUpGiveTheSamePixels) {
  const Rows picture = {{kRed, kGreen, kBlue}, {kWhite, RGB(1, 2, 3), kBlack}, {RGB(9, 9, 9), kRed, kRed}};
  // 8 bits with a colour table and 32 bits with masks, both ways up.
  const std::vector<TColor> palette = {kRed, kGreen, kBlue, kWhite, RGB(1, 2, 3), kBlack, RGB(9, 9, 9)};
  const Bytes indexed_bottom_up = {6, 0, 0, 0, 3, 4, 5, 0, 0, 1, 2, 0};
  const Bytes indexed_top_down = {0, 1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 0};
  Bytes masked_bottom_up, masked_top_down;
  for (int i = 0; i < 3; ++i) {
    for (TColor c : picture[std::size_t(2 - i)]) masked_bottom_up.insert(masked_bottom_up.end(), {RedOf(c), GreenOf(c), BlueOf(c), 0});
    for (TColor c : picture[std::size_t(i)]) masked_top_down.insert(masked_top_down.end(), {RedOf(c), GreenOf(c), BlueOf(c), 0});
  }
  const std::vector<std::uint32_t> rgba = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const std::pair<BmpBuilder, BmpBuilder> pairs[] = {
      {test::Bmp24(picture, false), test::Bmp24(picture, true)},
      {With(8, 0, 3, 3, palette, indexed_bottom_up), With(8, 0, 3, -3, palette, indexed_top_down)},
      {WithMasks(With(32, 3, 3, 3, {}, masked_bottom_up), rgba), WithMasks(With(32, 3, 3, -3, {}, masked_top_down), rgba)},
  };
  for (const auto& [bottom_up, top_down] : pairs) {
    SCOPED_TRACE(bottom_up.bits_per_pixel);
    Bitmap a, b;
    a.LoadFromBytes(bottom_up.Build());
    b.LoadFromBytes(top_down.Build());
    EXPECT_EQ(test::RowsOf(a), picture);
    EXPECT_EQ(test::RowsOf(b), picture);
  }
}

// Pixel data that the file or the image-size field cuts short: the pixels present are
// used, the rest are black.
TEST(BmpReaderTest, UsesThePixelsPresentWhenThePixelDataIsCutShort) {
  const Bytes two_rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  auto cut = [&](std::size_t n) { return Bytes(two_rows.begin(), two_rows.begin() + std::ptrdiff_t(n)); };
  // Each says whether the bitmap tells that its data ended early.
  const DecodeCase cases[] = {
      {"ends after the bottom row and a pixel", With(24, 0, 2, 2, {}, cut(11)),
       {{RGB(9, 8, 7), kBlack}, {RGB(3, 2, 1), RGB(6, 5, 4)}}, true},
      {"ends inside the first pixel", With(24, 0, 2, 2, {}, cut(2)), {{kBlack, kBlack}, {kBlack, kBlack}}, true},
      {"no pixel data", With(24, 0, 2, 2, {}, {}), {{kBlack, kBlack}, {kBlack, kBlack}}, true},
      {"image size of one row", WithImageSize(With(24, 0, 2, 2, {}, two_rows), 8),
       {{kBlack, kBlack}, {RGB(3, 2, 1), RGB(6, 5, 4)}}, true},
      // Only the padding of the top row is missing: every pixel is there.
      {"ends inside the last row's padding", With(24, 0, 2, 2, {}, cut(14)),
       {{RGB(9, 8, 7), RGB(12, 11, 10)}, {RGB(3, 2, 1), RGB(6, 5, 4)}}, false},
      {"top down, ends after the top row", With(24, 0, 2, -2, {}, cut(8)),
       {{RGB(3, 2, 1), RGB(6, 5, 4)}, {kBlack, kBlack}}, true},
      {"1 bit, ends after the bottom row", With(1, 0, 9, 2, {kRed, kBlue}, {0xFF, 0x80, 0, 0}),
       {std::vector<TColor>(9, kBlack), std::vector<TColor>(9, kBlue)}, true},
      // An absolute run of 4 whose last two indices are missing.
      {"run-length, ends inside an absolute run", With(8, 1, 4, 1, Palette16(), {0, 4, 1, 2}),
       {{P(1), P(2), kBlack, kBlack}}, true},
      {"run-length, ends before the top row", With(8, 1, 1, 2, Palette16(), {1, 1, 0, 0}), {{kBlack}, {P(1)}}, true},
      // Every row was passed, although no end-of-bitmap code follows.
      {"run-length, ends after the top row", With(8, 1, 1, 2, Palette16(), {1, 1, 0, 0, 1, 2, 0, 0}),
       {{P(2)}, {P(1)}}, false},
      // Past the top row nothing may be written, but an absolute run whose data is
      // missing writes nothing.
      {"run-length, ends after an absolute escape past the top", With(8, 1, 1, 1, Palette16(), {1, 1, 0, 0, 0, 5}),
       {{P(1)}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bitmap;
    bitmap.LoadFromBytes(c.file.Build());
    EXPECT_EQ(test::RowsOf(bitmap), c.expected);
    EXPECT_EQ(bitmap.CutShort(), c.cut_short);
  }
}

// Run-length data whose image-size field gives its length.
BmpBuilder Rle(int bits, int width, int height, std::vector<TColor> palette, Bytes codes) {
  const auto size = std::uint32_t(codes.size());
  return WithImageSize(With(bits, bits == 8 ? 1 : 2, width, height, std::move(palette), std::move(codes)), size);
}

// ImageMagick 6 codes a row's padding as pixels, so at widths 1 and 3 its runs go past
// the end of their row. The part past the end is dropped: it must not wrap onto the next
// row (index 0 is a colour, not black, so a wrapped pixel would show).
TEST(BmpReaderTest, DropsThePartOfARunPastTheEndOfItsRow) {
  const DecodeCase cases[] = {
      // ImageMagick's 1 x 1 picture: a run of one, the three padding bytes as a run of
      // three, end of line, end of bitmap.
      {"8 bits, 1 x 1", Rle(8, 1, 1, Palette16(), {0x01, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}), {{P(7)}}},
      {"8 bits, 1 x 2", Rle(8, 1, 2, Palette16(), {1, 7, 3, 0, 0, 0, 1, 5, 3, 0, 0, 0, 0, 1}), {{P(5)}, {P(7)}}},
      // Width 3: one run of four, then an absolute run of four.
      {"8 bits, 3 x 2", Rle(8, 3, 2, Palette16(), {4, 9, 0, 0, 0, 4, 1, 2, 3, 0, 0, 0, 0, 1}),
       {{P(1), P(2), P(3)}, {P(9), P(9), P(9)}}},
      // 4 bits: a run of eight halves on a row of one, an absolute run of six on a row of
      // three.
      {"4 bits, 1 x 2", Rle(4, 1, 2, Palette16(), {8, 0x70, 0, 0, 8, 0x50, 0, 0, 0, 1}), {{P(5)}, {P(7)}}},
      {"4 bits, 3 x 2", Rle(4, 3, 2, Palette16(), {0, 6, 0x12, 0x30, 0x00, 0, 0, 0, 6, 0x45, 0, 0, 0, 1}),
       {{P(4), P(5), P(4)}, {P(1), P(2), P(3)}}},
      // A delta past the end of the row: the run after it is dropped whole.
      {"run after a delta past the end of the row", Rle(8, 2, 1, Palette16(), {0, 2, 3, 0, 1, 4, 0, 1}),
       {{kBlack, kBlack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bitmap;
    bitmap.LoadFromBytes(c.file.Build());
    EXPECT_EQ(test::RowsOf(bitmap), c.expected);
  }
}

// The colour table as the file holds it. A core header, or a 40-byte one whose
// colours-used field is 0, implies as many entries as the depth indexes; a writer that
// stores fewer says so only through the pixel data offset (bmpsuite's pal8os2sp.bmp: 252
// entries at 8 bits). A colours-used field above what the depth indexes
// (pal8oversizepal.bmp: 300) gives a table whose first entries are used.
TEST(BmpReaderTest, ReadsTheColourTableTheFileHolds) {
  std::vector<TColor> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(RGB(std::uint8_t(i), std::uint8_t(255 - i % 256), std::uint8_t(i / 256 + 1)));
  auto table = [&](int n) { return std::vector<TColor>(entries.begin(), entries.begin() + n); };
  const TColor e0 = entries[0], e7 = entries[7], e251 = entries[251], e255 = entries[255];
  // Indices 0, 7, 251 and 255 of a 4 x 1 picture; 252 and above lie beyond a short table.
  const Bytes pixels = {0, 7, 251, 255};
  auto short_table = [&](BmpBuilder::Header header) {
    BmpBuilder b = WithHeader(With(8, 0, 4, 1, table(252), pixels), header);
    b.colors_used = 0;
    return b;
  };
  const DecodeCase cases[] = {
      {"core header, 252 entries", short_table(BmpBuilder::Header::kCore), {{e0, e7, e251, kBlack}}},
      {"info header, colours used 0, 252 entries", short_table(BmpBuilder::Header::kInfo), {{e0, e7, e251, kBlack}}},
      // The offset ends the table at its last whole entry: 13 bytes hold 4 entries, and
      // the pixels start inside the fifth, at indices 251, 4, 1 and 250.
      {"offset inside an entry", WithGap(short_table(BmpBuilder::Header::kCore), 0, 14 + 12 + 13),
       {{kBlack, kBlack, entries[1], kBlack}}},
      {"300 entries", With(8, 0, 4, 1, table(300), pixels), {{e0, e7, e251, e255}}},
      // No offset to go by: the pixels follow the whole table.
      {"300 entries, offset into the headers", WithGap(With(8, 0, 4, 1, table(300), pixels), 0, 0),
       {{e0, e7, e251, e255}}},
      {"300 entries used, pixels at the offset inside them",
       WithColorsUsed(WithGap(With(8, 0, 4, 1, table(256), pixels), 0, std::nullopt), 300), {{e0, e7, e251, e255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bitmap;
    bitmap.LoadFromBytes(c.file.Build());
    EXPECT_EQ(test::RowsOf(bitmap), c.expected);
  }
}

TEST(BmpReaderTest, WidensEveryChannelWidthSoThatAFullChannelReads255) {
  for (int width = 1; width <= 32; ++width) {
    SCOPED_TRACE(width);
    const std::uint32_t full = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    // The red channel in the top bits, blue (1 bit) at the bottom.
    const std::uint32_t red = width == 32 ? full : full << (32 - width);
    Bytes pixels;
    for (std::uint32_t v : {red, 0u}) pixels.insert(pixels.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    Bitmap bitmap;
    bitmap.LoadFromBytes(WithMasks(With(32, 3, 2, 1, {}, pixels), {red, 0, width == 32 ? 0u : 1u}).Build());
    EXPECT_EQ(bitmap.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.Pixel(1, 0), kBlack);
  }
}

TEST(BmpReaderTest, WidensFiveAndSixBitChannelsByBitReplication) {
  for (std::uint32_t v = 0; v < 64; ++v) {
    SCOPED_TRACE(v);
    // 5-6-5: red v (5 bits), green v (6 bits), blue 0.
    const std::uint32_t pixel = ((v & 31) << 11) | (v << 5);
    Bitmap bitmap;
    bitmap.LoadFromBytes(
        WithMasks(With(16, 3, 1, 1, {}, {std::uint8_t(pixel), std::uint8_t(pixel >> 8), 0, 0}), {0xF800, 0x07E0, 0x001F})
            .Build());
    const std::uint32_t r5 = v & 31;
    EXPECT_EQ(bitmap.Pixel(0, 0), RGB(std::uint8_t((r5 << 3) | (r5 >> 2)), std::uint8_t((v << 2) | (v >> 4)), 0));
  }
}

TEST(BmpReaderTest, FileOfZeroBytesIsAnEmptyPicture) {
  Bitmap bitmap;
  bitmap.SetWidth(2);
  bitmap.SetHeight(2);
  bitmap.LoadFromBytes({});
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

TEST(BmpReaderTest, TakesTheLargestDeclaredSizes) {
  // Both limits exactly: 32,768 columns by one row, one column by 32,768 rows, with no
  // pixel data (all black).
  for (const auto& [w, h] : {std::pair{32768, 1}, std::pair{1, -32768}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Bitmap bitmap;
    bitmap.LoadFromBytes(With(24, 0, w, h, {}, {}).Build());
    EXPECT_EQ(bitmap.Width(), w);
    EXPECT_EQ(bitmap.Height(), h < 0 ? -h : h);
  }
}

struct FailureCase {
  const char* what;
  Bytes file;
  const char* message;
};

Bytes Truncated(const BmpBuilder& b, std::size_t size) {
  Bytes bytes = b.Build();
  bytes.resize(size);
  return bytes;
}
Bytes Patched(const BmpBuilder& b, std::size_t at, std::uint32_t value) {
  Bytes bytes = b.Build();
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
  return bytes;
}

TEST(BmpReaderTest, RefusesBrokenFilesAndLeavesTheBitmapUnchanged) {
  const BmpBuilder good = With(24, 0, 1, 1, {}, {1, 2, 3, 0});
  const BmpBuilder indexed = With(8, 0, 1, 1, Palette16(), {0, 0, 0, 0});  // 16 table entries at offset 54
  const BmpBuilder masked = WithMasks(With(16, 3, 1, 1, {}, {0, 0, 0, 0}), {0xF800, 0x07E0, 0x001F});
  const char* kRead = "Stream read error";
  const char* kInvalid = "Bitmap image is not valid";
  const FailureCase cases[] = {
      {"1 byte", Truncated(good, 1), kRead},
      {"10 bytes", Truncated(good, 10), kRead},
      {"13 bytes", Truncated(good, 13), kRead},
      {"not BM", [&] { Bytes b = good.Build(); b[1] = 'A'; return b; }(), kInvalid},
      {"14 bytes: ends before the info header", Truncated(good, 14), kInvalid},
      {"ends inside the info header", Truncated(good, 40), kInvalid},
      {"ends inside the core header", Truncated(WithHeader(good, BmpBuilder::Header::kCore), 20), kInvalid},
      {"header size 16", Patched(good, 14, 16), kInvalid},
      {"header size 39", Patched(good, 14, 39), kInvalid},
      {"header size beyond the file", Patched(good, 14, 0xFFFFFFFF), kInvalid},
      {"planes 0", [&] { BmpBuilder b = good; b.planes = 0; return b.Build(); }(), kInvalid},
      {"planes 2", [&] { BmpBuilder b = good; b.planes = 2; return b.Build(); }(), kInvalid},
      {"3 bits per pixel", With(3, 0, 1, 1, {kRed, kRed, kRed, kRed}, {0, 0, 0, 0}).Build(), kInvalid},
      {"0 bits per pixel", With(0, 0, 1, 1, {}, {0, 0, 0, 0}).Build(), kInvalid},
      {"64 bits per pixel", With(64, 0, 1, 1, {}, Bytes(8)).Build(), kInvalid},
      {"embedded JPEG", With(0, 4, 1, 1, {}, {0xFF, 0xD8}).Build(), kInvalid},
      {"embedded PNG", With(0, 5, 1, 1, {}, {0x89, 'P'}).Build(), kInvalid},
      {"24-bit JPEG compression", With(24, 4, 1, 1, {}, {0, 0, 0, 0}).Build(), kInvalid},
      {"alpha bit fields at 24 bits", WithMasks(With(24, 6, 1, 1, {}, Bytes(4)), {1, 2, 4, 8}).Build(), kInvalid},
      {"compression 7", With(24, 7, 1, 1, {}, Bytes(4)).Build(), kInvalid},
      {"8-bit run-length at 4 bits", With(4, 1, 1, 1, Palette16(), {0, 1}).Build(), kInvalid},
      {"bit fields at 24 bits", WithMasks(With(24, 3, 1, 1, {}, Bytes(4)), {1, 2, 4}).Build(), kInvalid},
      {"negative width", With(24, 0, -1, 1, {}, Bytes(4)).Build(), kInvalid},
      {"width above 32,768", With(24, 0, 32769, 1, {}, {}).Build(), kInvalid},
      {"height above 32,768 top down", With(24, 0, 1, -32769, {}, {}).Build(), kInvalid},
      {"lowest height", With(24, 0, 1, std::int32_t(0x80000000), {}, {}).Build(), kInvalid},
      {"more than 2^26 pixels", With(24, 0, 32768, 2049, {}, {}).Build(), kInvalid},
      {"ends inside the colour masks", Truncated(masked, 54 + 10), kRead},
      {"ends inside the colour table", Truncated(indexed, 54 + 16 * 4 - 1), kRead},
      {"ends inside a core colour table",
       Truncated(WithHeader(With(4, 0, 1, 1, Palette16(), Bytes(4)), BmpBuilder::Header::kCore), 26 + 47), kRead},
      {"8-bit run-length stored top down", With(8, 1, 1, -1, Palette16(), {1, 1, 0, 1}).Build(), kInvalid},
      {"4-bit run-length stored top down", With(4, 2, 1, -1, Palette16(), {1, 0x10, 0, 1}).Build(), kInvalid},
      {"run above the top row", With(8, 1, 2, 1, Palette16(), {0, 0, 1, 1}).Build(), kInvalid},
      {"run after a delta out of the picture", With(8, 1, 2, 2, Palette16(), {0, 2, 0, 5, 1, 1}).Build(), kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap bitmap;
    bitmap.SetWidth(2);
    bitmap.SetHeight(1);
    bitmap.SetPixel(0, 0, kRed);
    bitmap.SetPixel(1, 0, kBlue);
    EXPECT_EQ(MessageOf([&] { bitmap.LoadFromBytes(c.file); }), c.message);
    EXPECT_EQ(test::RowsOf(bitmap), (Rows{{kRed, kBlue}}));
  }
}

}  // namespace
}  // namespace kelvane
