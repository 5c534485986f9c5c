// The panel formats' bytes, worked out by hand from the formats' definitions, and the
// rules they share with LVGL's formats (alpha over the background, grey, dither).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "packing.h"
#include "panel_c_array.h"
#include "panel_packing.h"

namespace kelvane::panel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

RgbaPicture PictureOf(int width, int height, std::vector<Rgba8> pixels) { return {width, height, std::move(pixels)}; }

// Lit (white) where lit says, black elsewhere.
RgbaPicture Mono(int width, int height, bool (*lit)(int x, int y)) {
  RgbaPicture p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back(lit(x, y) ? kWhite : kBlack);
  }
  return p;
}

// 10 x 2: row 0 lit at x = 0 and 9, row 1 at x = 1 to 8; a row takes two bytes.
bool TenByTwo(int x, int y) { return y == 0 ? x == 0 || x == 9 : x >= 1 && x <= 8; }

struct Case {
  const char* what;
  RgbaPicture picture;
  PanelSettings panel;
  bool dither;
  bool big_endian;
  Bytes raw;
  Rgba8 background = kBlack;
};

TEST(PanelPacking, HandWorkedBytes) {
  const Rgba8 odd{0x12, 0x34, 0x56, 255};
  const std::vector<Case> cases = {
      // Blue in bits 15-11, green 10-5, red 4-0: red is 0x001F; 0x12, 0x34, 0x56 is
      // 0x56 >> 3 = 10, 0x34 >> 2 = 13, 0x12 >> 3 = 2: 10 << 11 | 13 << 5 | 2 = 0x51A2.
      {"bgr565", PictureOf(2, 1, {{255, 0, 0, 255}, odd}), {PanelFormat::bgr565}, false, false, {0x1F, 0x00, 0xA2, 0x51}},
      {"bgr565 big-endian", PictureOf(2, 1, {{255, 0, 0, 255}, odd}), {PanelFormat::bgr565}, false, true,
       {0x00, 0x1F, 0x51, 0xA2}},
      // Red 7-5, green 4-2, blue 1-0, low bits cut off: 0x12, 0x34, 0x56 is 0, 1, 1.
      {"rgb332", PictureOf(5, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, kWhite, odd}),
       {PanelFormat::rgb332}, false, false, {0xE0, 0x1C, 0x03, 0xFF, 0x05}},
      // Grey 16 twice. Red: 16 lies halfway between levels 0 and 32 and takes 0; 7/16
      // of the error, 7, makes the next 23, which takes 32 (level 1); green alike; blue
      // (levels 0 and 64) stays 0 both times: 0x00, then 1 << 5 | 1 << 2 = 0x24.
      {"rgb332 dithered", PictureOf(2, 1, {{16, 16, 16, 255}, {16, 16, 16, 255}}), {PanelFormat::rgb332}, true, false,
       {0x00, 0x24}},
      // Half opaque white over black is grey 128: red 0x80 is level 4.
      {"rgb332 over the background", PictureOf(1, 1, {{255, 255, 255, 128}}), {PanelFormat::rgb332}, false, false,
       {0x80 | 0x10 | 0x02}},
      {"mono rows", Mono(10, 2, TenByTwo), {PanelFormat::mono, MonoLayout::rows}, false, false, {0x80, 0x40, 0x7F, 0x80}},
      {"mono rows-lsb", Mono(10, 2, TenByTwo), {PanelFormat::mono, MonoLayout::rows_lsb}, false, false,
       {0x01, 0x02, 0xFE, 0x01}},
      // One page, padded: a column's row 0 is bit 0, row 1 bit 1.
      {"mono pages", Mono(10, 2, TenByTwo), {PanelFormat::mono, MonoLayout::pages}, false, false,
       {0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x01}},
      // 1 is dark; the bits that pad a row stay 0.
      {"mono rows inverted", Mono(10, 2, TenByTwo), {PanelFormat::mono, MonoLayout::rows, true}, false, false,
       {0x7F, 0x80, 0x80, 0x40}},
      {"mono pages inverted", Mono(10, 2, TenByTwo), {PanelFormat::mono, MonoLayout::pages, true}, false, false,
       {0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02}},
      // The threshold: grey 127 is dark, 128 light; pure green (grey 220) is light, pure
      // red (127) and blue (76) dark.
      {"mono threshold", PictureOf(5, 1, {{127, 127, 127, 255}, {128, 128, 128, 255}, {0, 255, 0, 255}, {255, 0, 0, 255},
                                          {0, 0, 255, 255}}),
       {PanelFormat::mono}, false, false, {0x60}},
      // Grey 100: dark (error 100); the next gets 100 + 44 = 144, light (error -111);
      // the next 100 - 49 = 51, dark (error 51); the last 100 + 22 = 122, dark.
      {"mono dithered", PictureOf(4, 1, std::vector<Rgba8>(4, Rgba8{100, 100, 100, 255})), {PanelFormat::mono}, true,
       false, {0x40}},
      // Transparent white shows the background: dark over black, light over white.
      {"mono transparent over black", PictureOf(2, 1, {{255, 255, 255, 0}, kWhite}), {PanelFormat::mono}, false, false,
       {0x40}},
      {"mono transparent over white", PictureOf(2, 1, {{0, 0, 0, 0}, kBlack}), {PanelFormat::mono}, false, false,
       {0x80}, kWhite},
      // A palette format: the palette (blue, green, red, alpha; black met first), then
      // the indices from the most significant bit.
      {"i1", PictureOf(2, 2, {kBlack, kWhite, kWhite, kBlack}), {PanelFormat::i1}, false, false,
       {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x80}},
      // LVGL's byte layouts: rgb888 is B, G, R; a8 the alpha alone.
      {"rgb888", PictureOf(1, 1, {odd}), {PanelFormat::rgb888}, false, false, {0x56, 0x34, 0x12}},
      {"a8", PictureOf(2, 1, {{1, 2, 3, 0}, {1, 2, 3, 200}}), {PanelFormat::a8}, false, false, {0x00, 200}},
      // The words of RGB565 and their alpha plane.
      {"rgb565a8", PictureOf(1, 1, {{255, 0, 0, 7}}), {PanelFormat::rgb565a8}, false, false, {0x00, 0xF8, 0x07}},
  };
  // Greys are their own L8 levels, which the mono cases rely on.
  for (int v : {100, 127, 128}) ASSERT_EQ(lvgl::LuminanceL8(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)), v);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelPackOptions options;
    options.panel = c.panel;
    options.dither = c.dither;
    options.background = c.background;
    const PanelImage image = PackPanel(c.picture, options);
    EXPECT_EQ(RawBytes(image, c.big_endian), c.raw);
  }
}

// The pages of an 8 x 16 picture: two pages of 8 columns. Lit on the diagonal in the top
// half (row x of column x: bit x of page 0) and on the other diagonal below (row 15 - x:
// bit 7 - x of page 1).
TEST(PanelPacking, MonoPagesOfAnEightBySixteenPicture) {
  const RgbaPicture picture = Mono(8, 16, [](int x, int y) { return y == x || y == 15 - x; });
  PanelPackOptions options;
  options.panel = {PanelFormat::mono, MonoLayout::pages};
  const PanelImage image = PackPanel(picture, options);
  EXPECT_EQ(image.pixels, (Bytes{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,  //
                                 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}));
  ASSERT_EQ(image.planes.size(), 1u);
  EXPECT_EQ(image.planes[0].row_bytes, 8u);
  EXPECT_EQ(image.planes[0].rows, 2u);
  // 9 rows take two pages; the second holds row 8 in bit 0 and nothing else.
  const PanelImage nine = PackPanel(Mono(3, 9, [](int, int) { return true; }), options);
  EXPECT_EQ(nine.pixels, (Bytes{0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01}));
}

// BGR565 is RGB565 with red and blue swapped, dithered or not, on a picture whose every
// pixel differs.
TEST(PanelPacking, Bgr565IsRgb565WithRedAndBlueSwapped) {
  RgbaPicture picture{23, 9, {}};
  for (int i = 0; i < 23 * 9; ++i) picture.pixels.push_back({std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i * 29), 255});
  for (const bool dither : {false, true}) {
    PanelPackOptions options;
    options.dither = dither;
    options.panel.format = PanelFormat::rgb565;
    const Bytes rgb = PackPanel(picture, options).pixels;
    options.panel.format = PanelFormat::bgr565;
    const Bytes bgr = PackPanel(picture, options).pixels;
    ASSERT_EQ(rgb.size(), bgr.size());
    for (std::size_t i = 0; i < rgb.size(); i += 2) {
      const unsigned w = unsigned(rgb[i] | rgb[i + 1] << 8);
      const unsigned swapped = (w & 31) << 11 | (w & 0x07E0) | w >> 11;
      ASSERT_EQ(unsigned(bgr[i] | bgr[i + 1] << 8), swapped) << "word " << i / 2 << (dither ? " dithered" : "");
    }
  }
}

// A picture wider than LVGL's 16-bit stride allows is no limit for a raw file.
TEST(PanelPacking, RawHasNoLvglSizeLimit) {
  const RgbaPicture picture{30000, 1, std::vector<Rgba8>(30000, kWhite)};
  PanelPackOptions options;
  options.panel.format = PanelFormat::rgb888;
  EXPECT_EQ(PackPanel(picture, options).pixels.size(), 90000u);
}

TEST(PanelCArray, TheWholeTextOfAPaletteHeader) {
  PanelPackOptions options;
  options.panel.format = PanelFormat::i1;
  const PanelImage image = PackPanel(PictureOf(2, 2, {kBlack, kWhite, kWhite, kBlack}), options);
  EXPECT_EQ(CArrayText(image, {"icon", "PROGMEM"}),
            "/* icon: 2 x 2 pixels, 1-bit indices into icon_palette (LVGL's I1), rows from the top.\n"
            " * icon_palette holds icon_COLORS colours of 4 bytes: blue, green, red, alpha.\n"
            " * icon holds the indices from a byte's most significant bit; each row starts a new byte.\n"
            " */\n"
            "#ifndef icon_H\n"
            "#define icon_H\n"
            "\n"
            "#include <stdint.h>\n"
            "\n"
            "#define icon_WIDTH 2\n"
            "#define icon_HEIGHT 2\n"
            "#define icon_BYTES 2\n"
            "#define icon_COLORS 2\n"
            "\n"
            "static const uint8_t PROGMEM icon_palette[icon_COLORS * 4] = {\n"
            "  0x00, 0x00, 0x00, 0xFF,\n"
            "  0xFF, 0xFF, 0xFF, 0xFF\n"
            "};\n"
            "\n"
            "static const uint8_t PROGMEM icon[icon_BYTES] = {\n"
            "  0x40,\n"
            "  0x80\n"
            "};\n"
            "\n"
            "#endif /* icon_H */\n");
  EXPECT_TRUE(IsPanelHeaderFirstLine("/* icon: 2 x 2 pixels, 1-bit indices into icon_palette (LVGL's I1), rows from the top."));
  EXPECT_FALSE(IsPanelHeaderFirstLine("/* icon: 2 x 2 pixels, 1-bit indices into other_palette (LVGL's I1), rows from the top."));
  EXPECT_TRUE(IsPanelHeaderFirstLine("/* logo: 128 x 64 pixels, 1 bit a pixel, 1 light, pages of 8 rows, the top row in bit 0.\r"));
  EXPECT_FALSE(IsPanelHeaderFirstLine("/* logo.h: my own header"));
}

}  // namespace
}  // namespace kelvane::panel
