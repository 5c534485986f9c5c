// Packing pictures into LVGL's colour formats: the exact bytes of each format for a
// small picture with alpha, worked out by hand, and the limits of LVGL's header.
#include <gtest/gtest.h>

#include <vector>

#include "color_formats.h"
#include "lvgl_error.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "test_support.h"

namespace kelvane::lvgl {
namespace {

using test::Bytes;
using test::PictureOf;

// Three by two pixels: opaque red, half-transparent green, transparent blue, white, a
// quarter-opaque dark blue-grey and an opaque brown.
RgbaPicture SixColours() {
  return PictureOf(3, 2, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0},
                          {255, 255, 255, 255}, {16, 32, 48, 64}, {200, 100, 50, 255}});
}

// Laid over it: out = (c * a + b * (255 - a) + 127) / 255 gives red, (16, 160, 48),
// (32, 64, 96), white, (28, 56, 84), brown.
constexpr Rgba8 kBackground{32, 64, 96, 255};

// Nine by two pixels of red and transparent; the transparent ones hold different
// colours, the first (1, 2, 3).
RgbaPicture RedAndClear() {
  const Rgba8 r{255, 0, 0, 255}, c{0, 0, 0, 0};
  return PictureOf(9, 2, {r, {1, 2, 3, 0}, r, r, {40, 50, 60, 0}, c, c, r, r,
                          c, c, {7, 7, 7, 0}, c, c, c, c, c, r});
}

Bytes Padding(int entries) {
  Bytes bytes;
  for (int i = 0; i < entries; ++i) bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0x00});
  return bytes;
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Packed {
  const char* what;
  RgbaPicture picture;
  ColorFormat format;
  int stride;
  Bytes data;
};

TEST(Packing, EachFormatGivesLvglsBytes) {
  const Bytes six_palette = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x00,
                             0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x20, 0x10, 0x40, 0x32, 0x64, 0xC8, 0xFF};
  const Bytes red_clear_palette = {0x00, 0x00, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x00};
  const std::vector<Packed> rows = {
      // Words little-endian; (16, 160, 48) is 2 << 11 | 40 << 5 | 6 = 0x1506.
      {"rgb565", SixColours(), ColorFormat::rgb565, 6,
       {0x00, 0xF8, 0x06, 0x15, 0x0C, 0x22, 0xFF, 0xFF, 0xCA, 0x19, 0x26, 0xCB}},
      // The pixels' own colours, then the alpha plane.
      {"rgb565a8", SixColours(), ColorFormat::rgb565a8, 6,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0x06, 0x11, 0x26, 0xCB,  //
        0xFF, 0x80, 0x00, 0xFF, 0x40, 0xFF}},
      {"rgb888", SixColours(), ColorFormat::rgb888, 9,
       {0x00, 0x00, 0xFF, 0x30, 0xA0, 0x10, 0x60, 0x40, 0x20, 0xFF, 0xFF, 0xFF, 0x54, 0x38, 0x1C, 0x32, 0x64, 0xC8}},
      {"xrgb8888", SixColours(), ColorFormat::xrgb8888, 12,
       {0x00, 0x00, 0xFF, 0xFF, 0x30, 0xA0, 0x10, 0xFF, 0x60, 0x40, 0x20, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0x54, 0x38, 0x1C, 0xFF, 0x32, 0x64, 0xC8, 0xFF}},
      {"argb8888", SixColours(), ColorFormat::argb8888, 12, six_palette},
      // Luminance 127.10, 138.12, 62.01, 255.0, 54.20, 128.10.
      {"l8", SixColours(), ColorFormat::l8, 3, {0x7F, 0x8A, 0x3E, 0xFF, 0x36, 0x80}},
      {"a8", SixColours(), ColorFormat::a8, 3, {0xFF, 0x80, 0x00, 0xFF, 0x40, 0xFF}},
      // Six colours in the order they appear, indices 0 to 5 from the top bits.
      {"i4", SixColours(), ColorFormat::i4, 2, Join({six_palette, Padding(10), {0x01, 0x20, 0x34, 0x50}})},
      {"i8", SixColours(), ColorFormat::i8, 3, Join({six_palette, Padding(250), {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}})},
      // Red 0, every transparent pixel 1; rows padded to whole bytes.
      {"i1", RedAndClear(), ColorFormat::i1, 2, Join({red_clear_palette, {0x4E, 0x00, 0xFF, 0x00}})},
      {"i2", RedAndClear(), ColorFormat::i2, 3,
       Join({red_clear_palette, Padding(2), {0x10, 0x54, 0x00, 0x55, 0x55, 0x00}})},
  };
  for (const Packed& row : rows) {
    SCOPED_TRACE(row.what);
    const Image image = PackImage(row.picture, {row.format, kBackground, false});
    EXPECT_EQ(image.format, row.format);
    EXPECT_EQ(image.width, row.picture.width);
    EXPECT_EQ(image.height, row.picture.height);
    EXPECT_EQ(image.stride, row.stride);
    EXPECT_EQ(image.data, row.data);
  }
}

TEST(Packing, DitheredRgb565KeepsTheMeanLevel) {
  // 132 lies half-way between red levels 16 (128) and 17 (136): truncation gives 16
  // everywhere, error diffusion about half of each.
  const RgbaPicture flat = PictureOf(16, 16, std::vector<Rgba8>(256, Rgba8{132, 130, 132, 255}));
  for (const ColorFormat format : {ColorFormat::rgb565, ColorFormat::rgb565a8}) {
    SCOPED_TRACE(InfoOf(format).name);
    double truncated = 0, dithered = 0;
    const Image plain = PackImage(flat, {format, kBackground, false});
    const Image diffused = PackImage(flat, {format, kBackground, true});
    for (int i = 0; i < 256; ++i) {
      truncated += (plain.data[2 * i + 1] >> 3);
      dithered += (diffused.data[2 * i + 1] >> 3);
    }
    EXPECT_EQ(truncated / 256, 16.0);
    EXPECT_NEAR(dithered / 256, 16.5, 0.05);
    if (format == ColorFormat::rgb565a8) {
      EXPECT_EQ(Bytes(diffused.data.begin() + 512, diffused.data.end()), Bytes(256, 255));
    }
  }
}

TEST(Packing, RefusesWhatLvglsHeaderCannotHold) {
  struct Case {
    const char* what;
    int width, height;
    ColorFormat format;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no pixels", 0, 5, ColorFormat::rgb565, "the picture has no pixels"},
      {"width beyond 16 bits", 65536, 1, ColorFormat::a8,
       "a picture of 65536 x 1 pixels is larger than an LVGL image in a8 holds (65535 x 65535 pixels, rows of 65535 "
       "bytes)"},
      {"stride beyond 16 bits", 16384, 1, ColorFormat::argb8888,
       "a picture of 16384 x 1 pixels is larger than an LVGL image in argb8888 holds (65535 x 65535 pixels, rows of "
       "65535 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RgbaPicture picture = PictureOf(c.width, c.height, std::vector<Rgba8>(std::size_t(c.width * c.height)));
    EXPECT_EQ(test::MessageOf([&] { PackImage(picture, {c.format, kBackground, false}); }), c.message);
  }
  // The widest rows that fit.
  EXPECT_EQ(PackImage(PictureOf(16383, 1, std::vector<Rgba8>(16383)), {ColorFormat::argb8888}).stride, 65532);
  EXPECT_EQ(PackImage(PictureOf(65535, 1, std::vector<Rgba8>(65535)), {ColorFormat::a8}).stride, 65535);
}

TEST(Packing, NamesAndCodesAreLvglsOwn) {
  EXPECT_EQ(ColorFormatNames(), "rgb565, rgb565a8, rgb888, argb8888, xrgb8888, l8, a8, i1, i2, i4, i8");
  const std::vector<std::pair<const char*, int>> codes = {
      {"l8", 0x06},     {"i1", 0x07},     {"i2", 0x08},       {"i4", 0x09},       {"i8", 0x0A},      {"a8", 0x0E},
      {"rgb888", 0x0F}, {"argb8888", 0x10}, {"xrgb8888", 0x11}, {"rgb565", 0x12}, {"rgb565a8", 0x14}};
  for (const auto& [name, code] : codes) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ColorFormatNamed(name));
    EXPECT_EQ(int(*ColorFormatNamed(name)), code);
    EXPECT_EQ(ColorFormatOfCode(std::uint8_t(code)), ColorFormatNamed(name));
  }
  EXPECT_FALSE(ColorFormatNamed("argb8565"));
  EXPECT_FALSE(ColorFormatOfCode(0x13));
}

}  // namespace
}  // namespace kelvane::lvgl
