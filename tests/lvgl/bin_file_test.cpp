// LVGL 9's binary images: every colour format and compression written and read back,
// strides with padding, and the reader's refusals of broken and hostile files.
#include <gtest/gtest.h>

#include <vector>

#include "bin_file.h"
#include "compression.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "refusals.h"
#include "test_support.h"

namespace kelvane::lvgl {
namespace {

using test::Bytes;

TEST(BinFile, EveryFormatAndCompressionRoundTrips) {
  const RgbaPicture picture = test::Gradient(47, 33);
  for (const ColorFormatInfo& info : AllColorFormats()) {
    const Image image = PackImage(picture, {info.format, {10, 20, 30, 255}, false});
    const RgbaPicture expected = UnpackImage(image);
    for (const Compression compression : {Compression::none, Compression::rle, Compression::lz4}) {
      SCOPED_TRACE(std::string(info.name) + ", " + NameOf(compression));
      const Bytes file = BinFile(image, compression);
      EXPECT_EQ(file[0], 0x19);
      EXPECT_EQ(file[1], std::uint8_t(info.format));
      EXPECT_EQ(file[2], compression == Compression::none ? 0 : 0x08);
      const Image back = ReadBinFile(file);
      EXPECT_EQ(back.format, info.format);
      EXPECT_EQ(back.width, 47);
      EXPECT_EQ(back.height, 33);
      EXPECT_EQ(back.stride, image.stride);
      EXPECT_EQ(back.data, image.data);
      EXPECT_EQ(DecodeBinFile(file).pixels, expected.pixels);
    }
  }
}

TEST(BinFile, UnpackingGivesThePixelsTheFormatsHold) {
  const RgbaPicture picture = test::Gradient(47, 33);
  // argb8888 keeps every pixel; a8 the alpha as black.
  EXPECT_EQ(UnpackImage(PackImage(picture, {ColorFormat::argb8888})).pixels, picture.pixels);
  const RgbaPicture alpha = UnpackImage(PackImage(picture, {ColorFormat::a8}));
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) ASSERT_EQ(alpha.pixels[i], (Rgba8{0, 0, 0, picture.pixels[i].a}));
  // RGB565's levels widened by repeating their top bits: 0x1F to 255, 0x10 to 132,
  // green's 0x20 to 130.
  const Bytes file = {0x19, 0x12, 0, 0, 2, 0, 1, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0x10, 0x84};
  EXPECT_EQ(DecodeBinFile(file).pixels, (std::vector<Rgba8>{{255, 255, 255, 255}, {132, 130, 132, 255}}));
}

TEST(BinFile, StridesLongerThanARowAreSkipped) {
  // rgb565a8, 2 x 2 pixels in rows of 6 bytes, the alpha plane in rows of 3.
  const Bytes file = {0x19, 0x14, 0, 0, 2, 0, 2, 0, 6, 0, 0, 0,  // header
                      0x00, 0xF8, 0xE0, 0x07, 0xEE, 0xEE,          // red, green, padding
                      0x1F, 0x00, 0xFF, 0xFF, 0xEE, 0xEE,          // blue, white, padding
                      0x10, 0x20, 0xEE, 0x30, 0x40, 0xEE};         // alpha, padding
  EXPECT_EQ(DecodeBinFile(file).pixels,
            (std::vector<Rgba8>{{255, 0, 0, 0x10}, {0, 255, 0, 0x20}, {0, 0, 255, 0x30}, {255, 255, 255, 0x40}}));
}

// A header: magic, colour format, flags, width, height, stride.
Bytes Header(std::uint8_t magic, std::uint8_t format, std::uint16_t flags, std::uint16_t width, std::uint16_t height,
             std::uint16_t stride) {
  return {magic,
          format,
          std::uint8_t(flags),
          std::uint8_t(flags >> 8),
          std::uint8_t(width),
          std::uint8_t(width >> 8),
          std::uint8_t(height),
          std::uint8_t(height >> 8),
          std::uint8_t(stride),
          std::uint8_t(stride >> 8),
          0,
          0};
}

// The compressed data's header: method, compressed size, decompressed size.
Bytes Compressed(std::uint32_t method, std::uint32_t packed, std::uint32_t size) {
  Bytes b;
  for (const std::uint32_t v : {method, packed, size}) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  }
  return b;
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(BinFile, RefusesBrokenAndHostileFiles) {
  // rgb565, 2 x 2 pixels, rows of 4 bytes: 8 bytes of data.
  const Bytes header = Header(0x19, 0x12, 0, 2, 2, 4);
  const Bytes compressed = Header(0x19, 0x12, 0x08, 2, 2, 4);
  const Bytes eight(8, 0x11);
  const std::vector<test::Refusal> rows = {
      {"empty", {}, "the file ends inside the 12-byte image header, after 0 bytes"},
      {"header cut short", Bytes(header.begin(), header.end() - 1),
       "the file ends inside the 12-byte image header, after 11 bytes"},
      // LVGL 8's header begins with the colour format's code.
      {"no magic", Join({Header(0x04, 0x12, 0, 2, 2, 4), eight}), "no LVGL 9 image: the header's magic is 0x04, not 0x19"},
      {"argb8565, not read", Join({Header(0x19, 0x13, 0, 2, 2, 6), Bytes(12, 0)}),
       "colour format 0x13 is none of those read (rgb565, rgb565a8, rgb888, argb8888, xrgb8888, l8, a8, i1, i2, i4, i8)"},
      {"premultiplied", Join({Header(0x19, 0x12, 0x01, 2, 2, 4), eight}),
       "colours premultiplied by their alpha are not read"},
      {"no width", Header(0x19, 0x12, 0, 0, 2, 4), "an image of 0 x 2 pixels holds no picture"},
      {"no height", Header(0x19, 0x12, 0, 2, 0, 4), "an image of 2 x 0 pixels holds no picture"},
      {"too many pixels", Header(0x19, 0x0E, 0, 65535, 65535, 65535),
       "its picture of 65535 x 65535 pixels is larger than 67108864 pixels"},
      {"stride shorter than a row", Join({Header(0x19, 0x12, 0, 2, 2, 3), Bytes(6, 0)}),
       "a stride of 3 bytes is shorter than a row of 2 pixels in rgb565 (4 bytes)"},
      {"i1 stride shorter than a row", Header(0x19, 0x07, 0, 9, 1, 1),
       "a stride of 1 bytes is shorter than a row of 9 pixels in i1 (2 bytes)"},
      // Long strides can make much data of few pixels.
      {"too much data", Header(0x19, 0x0E, 0, 1, 65535, 65535),
       "its data of 4294836225 bytes is larger than 536870912 bytes"},
      {"data cut short", Join({header, Bytes(7, 0)}), "data of 7 bytes where the header declares 8 bytes"},
      {"data too long", Join({header, Bytes(9, 0)}), "data of 9 bytes where the header declares 8 bytes"},
      {"palette only", Join({Header(0x19, 0x0A, 0, 2, 2, 2), Bytes(1024, 0)}),
       "data of 1024 bytes where the header declares 1028 bytes"},
      {"compressed header cut short", Join({compressed, Bytes(11, 0)}),
       "the file ends inside the 12-byte compressed-data header"},
      {"unknown method", Join({compressed, Compressed(3, 2, 8), {4, 0}}),
       "compression method 3 is neither RLE (1) nor LZ4 (2)"},
      {"no method", Join({compressed, Compressed(0, 8, 8), eight}), "compression method 0 is neither RLE (1) nor LZ4 (2)"},
      {"compressed data cut short", Join({compressed, Compressed(1, 5, 8), {8, 0x11}}),
       "compressed data of 2 bytes where its header declares 5 bytes"},
      {"compressed data too long", Join({compressed, Compressed(1, 2, 8), {4, 0x11, 0x22}}),
       "compressed data of 3 bytes where its header declares 2 bytes"},
      {"declared size not the image's", Join({compressed, Compressed(1, 2, 9), {9, 0x11}}),
       "a decompressed size of 9 bytes where the image takes 8 bytes"},
      // Refused before any memory is taken for the 16 MiB declared.
      {"more than RLE can give", Join({Header(0x19, 0x0E, 0x08, 4096, 4096, 4096), Compressed(1, 2, 4096 * 4096), {127, 0}}),
       "2 bytes of rle data cannot give the 16777216 bytes declared"},
      {"more than LZ4 can give", Join({Header(0x19, 0x0E, 0x08, 4096, 4096, 4096), Compressed(2, 2, 4096 * 4096), {0, 0}}),
       "2 bytes of lz4 data cannot give the 16777216 bytes declared"},
      // 8 bytes take at most 9 compressed (a literal packet), and any method less than 73.
      {"more than any compression takes", Join({compressed, Compressed(1, 73, 8), {0x88}, Bytes(72, 0x11)}),
       "73 bytes of rle data are more than the 8 bytes declared take compressed"},
      {"RLE giving less", Join({compressed, Compressed(1, 3, 8), {2, 0x11, 0x22}}),
       "RLE data gives 4 bytes where 8 are declared"},
      {"RLE giving more", Join({compressed, Compressed(1, 3, 8), {9, 0x11, 0x22}}),
       "RLE data gives more than the 8 bytes declared"},
      {"RLE cut inside a packet", Join({compressed, Compressed(1, 4, 8), {0x84, 1, 2, 3}}), "RLE data ends inside a packet"},
      {"damaged LZ4", Join({compressed, Compressed(2, 3, 8), {0xF0, 0x11, 0x22}}),
       "LZ4 data is damaged or gives more than the 8 bytes declared"},
      {"LZ4 giving less", Join({compressed, Compressed(2, 5, 8), {0x40, 1, 2, 3, 4}}),
       "LZ4 data gives 4 bytes where 8 are declared"},
  };
  test::ExpectRefusals(rows, [](const Bytes& bytes) { ReadBinFile(bytes); });
}

TEST(BinFile, TakesNoMemoryForWhatTheHeaderClaims) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
  // 8192 x 8192 pixels of argb8888 (256 MiB of data) declared by 2 bytes of RLE and by
  // a plain header with no data, read with 32 MiB of address space to spare.
  const std::vector<Bytes> files = {
      Join({Header(0x19, 0x10, 0x08, 8192, 8192, 32768), Compressed(1, 2, 8192u * 32768u), {127, 0}}),
      Header(0x19, 0x10, 0, 8192, 8192, 32768),
  };
  for (const Bytes& file : files) {
    EXPECT_EQ(test::InChild([&] {
                if (!test::LimitAddressSpace(32 << 20)) return std::string("no limit");
                return test::MessageOf([&] { DecodeBinFile(file); }).substr(0, 10);
              }),
              file.size() > 12 ? "2 bytes of" : "data of 0 ");
  }
#endif
}

}  // namespace
}  // namespace kelvane::lvgl
