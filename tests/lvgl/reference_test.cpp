// The files of LVGL's own converter (reference/, see its README): the same pictures
// packed here give the same bytes, its RLE streams are ours byte for byte, and every
// one of its files, plain, RLE or LZ4, reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bin_file.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "test_support.h"

namespace kelvane::lvgl {
namespace {

using test::Bytes;

const std::string kDir = KELVANE_LVGL_REFERENCE;

struct Reference {
  ColorFormat format;
  const char* picture;
};

const std::vector<Reference> kReferences = {
    {ColorFormat::rgb565, "opaque.png"},   {ColorFormat::rgb565a8, "alpha.png"},  {ColorFormat::rgb888, "opaque.png"},
    {ColorFormat::argb8888, "alpha.png"},  {ColorFormat::xrgb8888, "opaque.png"}, {ColorFormat::l8, "opaque.png"},
    {ColorFormat::a8, "alpha.png"},        {ColorFormat::i1, "colours2.png"},     {ColorFormat::i2, "colours4.png"},
    {ColorFormat::i4, "colours16.png"},    {ColorFormat::i8, "colours16.png"},
};

Bytes File(ColorFormat format, const char* compression) {
  return test::ReadBytes(kDir + "/" + InfoOf(format).name + "-" + compression + ".bin");
}

// LVGL's converter lays a channel over the black background as c * 255 >> 8.
std::uint8_t ScriptOverBlack(std::uint8_t c) { return std::uint8_t(c * 255 >> 8); }

// Its l8: the same luminance as ours, the fraction cut off instead of rounded.
std::uint8_t ScriptLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto linear = [](std::uint8_t v) {
    const double x = v / 255.0;
    return x < 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  return std::uint8_t((y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055) * 255);
}

std::vector<std::uint32_t> PaletteEntries(const Bytes& data, int entries) {
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < entries; ++i) {
    const std::size_t at = std::size_t(i) * 4;
    palette.push_back(std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
                      std::uint32_t(data[at + 3]) << 24);
  }
  std::sort(palette.begin(), palette.end());
  return palette;
}

TEST(Reference, PackingGivesLvglsConvertersBytes) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(InfoOf(r.format).name);
    const RgbaPicture picture = test::ReadPngRgba(kDir + "/" + r.picture);
    const Bytes ours = BinFile(PackImage(picture, {r.format, {0, 0, 0, 255}, false}), Compression::none);
    const Bytes theirs = File(r.format, "none");
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(Bytes(ours.begin(), ours.begin() + 12), Bytes(theirs.begin(), theirs.begin() + 12));
    switch (r.format) {
      case ColorFormat::rgb888:
      case ColorFormat::xrgb8888:
        // Its colours are ours laid over black by its rule; xrgb8888's X byte is 0xFF.
        for (std::size_t i = 12; i < ours.size(); ++i) {
          const bool x_byte = r.format == ColorFormat::xrgb8888 && (i - 12) % 4 == 3;
          ASSERT_EQ(theirs[i], x_byte ? ours[i] : ScriptOverBlack(ours[i])) << "byte " << i;
        }
        break;
      case ColorFormat::l8:
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
          const Rgba8 p = picture.pixels[i];
          ASSERT_EQ(ours[12 + i], LuminanceL8(p.r, p.g, p.b));
          ASSERT_EQ(theirs[12 + i], ScriptLuminance(ScriptOverBlack(p.r), ScriptOverBlack(p.g), ScriptOverBlack(p.b)))
              << "pixel " << i;
        }
        break;
      case ColorFormat::i1:
      case ColorFormat::i2:
      case ColorFormat::i4:
      case ColorFormat::i8: {
        // The same palette in another order (pngquant's), the same pixels.
        const int entries = InfoOf(r.format).palette_entries;
        EXPECT_EQ(PaletteEntries(Bytes(ours.begin() + 12, ours.end()), entries),
                  PaletteEntries(Bytes(theirs.begin() + 12, theirs.end()), entries));
        EXPECT_EQ(DecodeBinFile(theirs).pixels, picture.pixels);
        EXPECT_EQ(DecodeBinFile(ours).pixels, picture.pixels);
        break;
      }
      default:
        EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(Reference, RleIsLvglsConvertersByteForByte) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(InfoOf(r.format).name);
    EXPECT_EQ(BinFile(ReadBinFile(File(r.format, "none")), Compression::rle), File(r.format, "rle"));
  }
}

TEST(Reference, EveryFileReadsBack) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(InfoOf(r.format).name);
    const Image plain = ReadBinFile(File(r.format, "none"));
    for (const char* compression : {"rle", "lz4"}) {
      SCOPED_TRACE(compression);
      const Image image = ReadBinFile(File(r.format, compression));
      EXPECT_EQ(image.format, r.format);
      EXPECT_EQ(image.width, 16);
      EXPECT_EQ(image.height, 8);
      EXPECT_EQ(image.stride, plain.stride);
      EXPECT_EQ(image.data, plain.data);
    }
    // Our LZ4 block may differ in bytes; it gives the same data.
    EXPECT_EQ(ReadBinFile(BinFile(plain, Compression::lz4)).data, plain.data);
  }
}

}  // namespace
}  // namespace kelvane::lvgl
