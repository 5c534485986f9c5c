// BMP files as other programs write them and other readers read them: colour tables
// longer than the depth needs, 2-bit palettes, JPEG and PNG files inside BMP files; and
// the reason given with each refusal.

#include <gtest/gtest.h>

// libjpeg's header needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bmp_builder.h"
#include "bmp_test_util.h"
#include "errors.h"
#include "jpeg_reader.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "png_builder.h"
#include "png_reader.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::BmpBuilder;
using test::Bytes;
using test::Rows;

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
constexpr TColor kGrey = RGB(128, 128, 128);

std::vector<TColor> Table(int entries) {
  std::vector<TColor> table;
  for (int i = 0; i < entries; ++i) table.push_back(RGB(std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i)));
  return table;
}

// The picture the format table's BMP reader gives, as the converter reads it.
Rows ReadThroughTable(const Bytes& file, TColor background = 0) {
  test::TempDir dir;
  test::WriteBytes(dir / "picture.bmp", file);
  FormatSettings settings;
  settings.background = background;
  const FullPicture picture = FormatOf(FormatId::Bmp).read(dir / "picture.bmp", settings).picture;
  Rows rows(std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) rows[std::size_t(y)].push_back(picture.At(x, y));
  }
  return rows;
}

// The cells the window's load fills.
Rows LoadThroughStore(const Bytes& file) {
  test::TempDir dir;
  test::WriteBytes(dir / "picture.bmp", file);
  FormatOf(FormatId::Bmp).load(dir / "picture.bmp");
  Rows rows{std::size_t(ImageHeight)};
  for (int y = 0; y < ImageHeight; ++y) {
    for (int x = 0; x < ImageWidth; ++x) rows[std::size_t(y)].push_back(ImageBuf[x][y]);
  }
  return rows;
}

struct ReadCase {
  const char* what;
  BmpBuilder file;
  Rows expected;
};

TEST(BmpOtherWritersTest, ReadsLongColourTablesAndTwoBitPalettes) {
  const ReadCase cases[] = {
      // bmpsuite's rgb24largepal.bmp: no pixel indexes the table; the pixels follow all
      // 300 entries.
      {"24 bits, 300 colour-table entries",
       [] {
         BmpBuilder f;
         f.width = 2;
         f.palette = Table(300);
         f.pixels = {0, 0, 255, 0, 255, 0, 0, 0};
         return f;
       }(),
       {{kRed, kGreen}}},
      // The offset field says nothing; the pixels still follow the whole table.
      {"24 bits, 300 entries, no offset",
       [] {
         BmpBuilder f;
         f.width = 1;
         f.palette = Table(300);
         f.offset = 0;
         f.pixels = {255, 0, 0, 0};
         return f;
       }(),
       {{kBlue}}},
      {"8 bits, 300 colour-table entries: the first 256 are indexed",
       [] {
         BmpBuilder f;
         f.width = 3;
         f.bits_per_pixel = 8;
         f.palette = Table(300);
         f.pixels = {0, 7, 255, 0};
         return f;
       }(),
       {{Table(1)[0], Table(8)[7], Table(256)[255]}}},
      // bmpsuite's pal2.bmp: four entries, four pixels a byte, the leftmost in the top
      // bits; five pixels take two bytes of the row.
      {"2 bits, four entries",
       [] {
         BmpBuilder f;
         f.width = 5;
         f.bits_per_pixel = 2;
         f.palette = {kRed, kGreen, kBlue, kGrey};
         f.pixels = {0b00011011, 0b10000000, 0, 0};
         return f;
       }(),
       {{kRed, kGreen, kBlue, kGrey, kBlue}}},
      {"2 bits, two rows bottom up, a table of two: index 3 is black",
       [] {
         BmpBuilder f;
         f.width = 2;
         f.height = 2;
         f.bits_per_pixel = 2;
         f.palette = {kRed, kGreen};
         f.pixels = {0b01110000, 0, 0, 0, 0b00010000, 0, 0, 0};
         return f;
       }(),
       {{kRed, kGreen}, {kGreen, 0}}},
      {"2 bits, core header (3-byte entries)",
       [] {
         BmpBuilder f;
         f.header = BmpBuilder::Header::kCore;
         f.width = 4;
         f.bits_per_pixel = 2;
         f.palette = {kRed, kGreen, kBlue, kGrey};
         f.pixels = {0b00011011, 0, 0, 0};
         return f;
       }(),
       {{kRed, kGreen, kBlue, kGrey}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = c.file.Build();
    Bitmap bitmap;
    bitmap.LoadFromBytes(file);
    EXPECT_EQ(test::RowsOf(bitmap), c.expected);
    EXPECT_FALSE(bitmap.CutShort());
    EXPECT_EQ(ReadThroughTable(file), c.expected);
    EXPECT_EQ(LoadThroughStore(file), c.expected);
  }
}

// A JPEG file of a width x height picture, from libjpeg as cameras and editors make them.
Bytes EncodeJpeg(int width, int height) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(std::size_t(width) * 3);
  while (c.next_scanline < c.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 29 + c.next_scanline * 53);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

// A 2 x 2 RGBA PNG: red, transparent green; half-opaque blue, opaque grey.
Bytes Png2x2() {
  test::PngBuilder png;
  png.width = 2;
  png.height = 2;
  png.colour_type = 6;
  png.samples = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 128, 128, 128, 255};
  return png.Build();
}

// A BMP file whose pixel data is the file embedded (compression 4 JPEG, 5 PNG), with
// the size its header gives; bits per pixel 0, as the format's description says.
BmpBuilder Holding(const Bytes& embedded, std::uint32_t compression, int width, int height) {
  BmpBuilder b;
  b.width = width;
  b.height = height;
  b.bits_per_pixel = 0;
  b.compression = compression;
  b.image_size = std::uint32_t(embedded.size());
  b.pixels = embedded;
  return b;
}

Rows RowsOfPicture(const FullPicture& picture) {
  Rows rows(std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) rows[std::size_t(y)].push_back(picture.At(x, y));
  }
  return rows;
}

TEST(BmpOtherWritersTest, ReadsThePngOrJpegFileABmpHolds) {
  const Bytes png = Png2x2();
  const Bytes jpeg = EncodeJpeg(19, 11);
  const TColor background = RGB(0x40, 0x80, 0xC0);
  struct EmbeddedCase {
    const char* what;
    Bytes file;
    Rows converter;  // over the background
    Rows window;     // over black
  };
  const EmbeddedCase cases[] = {
      {"PNG", Holding(png, 5, 2, 2).Build(), RowsOfPicture(DecodePng(png, "x", background)),
       RowsOfPicture(DecodePng(png, "x", 0))},
      // The depth field is the writer's choice (bmpsuite's rgb24png.bmp says 24).
      {"PNG, 24 bits per pixel",
       [&] {
         BmpBuilder b = Holding(png, 5, 2, 2);
         b.bits_per_pixel = 24;
         return b.Build();
       }(),
       RowsOfPicture(DecodePng(png, "x", background)), RowsOfPicture(DecodePng(png, "x", 0))},
      // No image size: the PNG file runs to the end of the BMP file.
      {"PNG, image size 0",
       [&] {
         BmpBuilder b = Holding(png, 5, 2, 2);
         b.image_size = 0;
         return b.Build();
       }(),
       RowsOfPicture(DecodePng(png, "x", background)), RowsOfPicture(DecodePng(png, "x", 0))},
      {"JPEG", Holding(jpeg, 4, 19, 11).Build(), RowsOfPicture(DecodeJpeg(jpeg, "x", 0)),
       RowsOfPicture(DecodeJpeg(jpeg, "x", 0))},
  };
  for (const EmbeddedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadThroughTable(c.file, background), c.converter);
    EXPECT_EQ(LoadThroughStore(c.file), c.window);
  }
  // The exact colours of the PNG over the background: red; the background; blue at
  // 128 / 255 over it; grey.
  EXPECT_EQ(ReadThroughTable(cases[0].file, background),
            (Rows{{kRed, background}, {RGB(32, 64, 224), kGrey}}));
}

TEST(BmpOtherWritersTest, KeepsTheTopLeftOfALargeEmbeddedPicture) {
  const Bytes jpeg = EncodeJpeg(300, 260);
  const Rows whole = RowsOfPicture(DecodeJpeg(jpeg, "x", 0));
  const Rows kept = LoadThroughStore(Holding(jpeg, 4, 300, 260).Build());
  ASSERT_EQ(kept.size(), 255u);
  for (std::size_t y = 0; y < kept.size(); ++y) {
    EXPECT_EQ(kept[y], std::vector<TColor>(whole[y].begin(), whole[y].begin() + 255)) << "row " << y;
  }
}

// The reason an InvalidGraphic gives, or the message of any other failure.
std::string ReasonOf(const Bytes& file) {
  try {
    Bitmap bitmap;
    bitmap.LoadFromBytes(file);
  } catch (const InvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");  // the window's message stays as it is
    return e.reason();
  } catch (const std::exception& e) {
    return std::string("other failure: ") + e.what();
  }
  return "loaded";
}

// An info header of OS/2's 64 bytes: the 40 bytes of Windows', then 24 bytes of its own.
Bytes Os2(BmpBuilder b) {
  b.gap = 24;
  Bytes file = b.Build();
  // Move the 24 bytes of gap (after the colour table, which these files lack) into the
  // header and say so.
  file[14] = 64;
  return file;
}

TEST(BmpOtherWritersTest, EachRefusalSaysWhy) {
  BmpBuilder good;
  good.width = 1;
  good.pixels = {1, 2, 3, 0};
  auto with = [&](auto change) {
    BmpBuilder b = good;
    change(b);
    return b.Build();
  };
  const Bytes png = Png2x2();
  const struct {
    const char* what;
    Bytes file;
    std::string reason;
  } cases[] = {
      {"not BM", [&] { Bytes f = good.Build(); f[0] = 'X'; return f; }(), "it does not begin with BM"},
      {"ends in the info header", [&] { Bytes f = good.Build(); f.resize(30); return f; }(),
       "the file ends inside its info header"},
      {"16-byte header", [&] { Bytes f = good.Build(); f[14] = 16; return f; }(), "info header size 16 is not supported"},
      {"planes 2", with([](BmpBuilder& b) { b.planes = 2; }), "planes must be 1"},
      {"3 bits", with([](BmpBuilder& b) { b.bits_per_pixel = 3; }), "3 bits per pixel are not supported"},
      {"64 bits", with([](BmpBuilder& b) { b.bits_per_pixel = 64; }), "64 bits per pixel are not supported"},
      {"RLE8 at 4 bits", with([](BmpBuilder& b) { b.bits_per_pixel = 4, b.compression = 1; }),
       "compression 1 (RLE8) needs 8 bits per pixel, not 4"},
      {"RLE4 at 8 bits", with([](BmpBuilder& b) { b.bits_per_pixel = 8, b.compression = 2; }),
       "compression 2 (RLE4) needs 4 bits per pixel, not 8"},
      {"bit fields at 24 bits", with([](BmpBuilder& b) { b.compression = 3, b.masks = {1, 2, 4}; }),
       "compression 3 (bit fields) needs 16 or 32 bits per pixel, not 24"},
      // OS/2 gives compression 3 and 4 meanings of its own.
      {"OS/2 RLE24", Os2([] { BmpBuilder b; b.compression = 4; b.pixels = {0, 1}; return b; }()),
       "compression 4 (RLE24) is not supported"},
      {"OS/2 Huffman 1D", Os2([] { BmpBuilder b; b.bits_per_pixel = 1; b.compression = 3; b.pixels = {0, 1}; return b; }()),
       "compression 3 (Huffman 1D) is not supported"},
      {"CMYK", with([](BmpBuilder& b) { b.compression = 11; }), "compression 11 (CMYK) is not supported"},
      {"compression 9", with([](BmpBuilder& b) { b.compression = 9; }), "compression 9 is not supported"},
      {"negative width", with([](BmpBuilder& b) { b.width = -3; }), "width -3"},
      {"too large", with([](BmpBuilder& b) { b.width = 40000; }),
       "its picture of 40000 x 1 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"run-length top down", with([](BmpBuilder& b) { b.bits_per_pixel = 8, b.compression = 1, b.height = -1; }),
       "run-length data cannot be stored top to bottom"},
      {"run past the top",
       with([](BmpBuilder& b) { b.bits_per_pixel = 8, b.compression = 1, b.palette = {kRed}, b.pixels = {0, 0, 1, 0}; }),
       "the run-length data goes past the top of the picture"},
      {"PNG of another size", Holding(png, 5, 3, 2).Build(), "the PNG picture inside is 2 x 2 pixels, the header says 3 x 2"},
      {"JPEG that is a PNG", Holding(png, 4, 2, 2).Build(),
       "the JPEG picture inside: not a valid JPEG file: Not a JPEG file: starts with 0x89 0x50"},
      // The image-size field ends the PNG file before its end.
      {"PNG cut short by the image size",
       [&] { BmpBuilder b = Holding(png, 5, 2, 2); b.image_size -= 12; return b.Build(); }(),
       "the PNG picture inside: not a valid PNG file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = ReasonOf(c.file);
    if (c.reason.ends_with(": ")) {
      EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
    } else {
      EXPECT_EQ(reason, c.reason);
    }
  }
}

}  // namespace
}  // namespace kelvane
