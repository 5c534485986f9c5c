// The indexed formats' palettes: a picture's own colours kept when few, a quantised
// palette otherwise, and error diffusion over the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bin_file.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "palette.h"

namespace kelvane::lvgl {
namespace {

using test::PictureOf;

// count distinct colours, alpha included, each on a run of pixels.
RgbaPicture ColourRuns(int count, int run) {
  RgbaPicture picture{count * run, 3, {}};
  for (int y = 0; y < 3; ++y) {
    for (int i = 0; i < count; ++i) {
      const Rgba8 c{std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 101), std::uint8_t(40 + i * 3)};
      for (int k = 0; k < run; ++k) picture.pixels.push_back(c);
    }
  }
  return picture;
}

TEST(Palette, FewColoursAreKeptExactly) {
  const std::vector<std::pair<ColorFormat, int>> formats = {
      {ColorFormat::i1, 2}, {ColorFormat::i2, 4}, {ColorFormat::i4, 16}, {ColorFormat::i8, 256}};
  for (const auto& [format, entries] : formats) {
    for (const int count : {1, entries}) {
      SCOPED_TRACE(std::string(InfoOf(format).name) + " with " + std::to_string(count) + " colours");
      const RgbaPicture picture = ColourRuns(count, 3);
      for (const bool dither : {false, true}) {
        const Image image = PackImage(picture, {format, {}, dither});
        EXPECT_EQ(UnpackImage(image).pixels, picture.pixels);
      }
    }
  }
}

TEST(Palette, TransparentPixelsCountAsOneColour) {
  // Two visible colours and transparent pixels of many hidden colours fit i2 exactly.
  RgbaPicture picture{20, 1, {}};
  for (int x = 0; x < 20; ++x) {
    picture.pixels.push_back(x < 2 ? Rgba8{std::uint8_t(x * 200), 9, 9, 255} : Rgba8{std::uint8_t(x), 50, 60, 0});
  }
  const auto palette = ExactPalette(picture, 4);
  ASSERT_TRUE(palette);
  EXPECT_EQ(*palette, (std::vector<Rgba8>{{0, 9, 9, 255}, {200, 9, 9, 255}, {2, 50, 60, 0}}));
  const RgbaPicture back = UnpackImage(PackImage(picture, {ColorFormat::i2}));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(back.pixels[std::size_t(x)], x < 2 ? picture.pixels[std::size_t(x)] : (*palette)[2]);
}

TEST(Palette, ATransparentPixelTakesTheTransparentEntryWhateverItsColour) {
  // White with no opacity is nearer to opaque white than to transparent black by its
  // colour, but shows nothing.
  const std::vector<Rgba8> palette = {{255, 255, 255, 255}, {0, 0, 0, 0}};
  const RgbaPicture picture = PictureOf(2, 1, {{255, 255, 255, 0}, {250, 250, 250, 255}});
  for (const bool dither : {false, true}) EXPECT_EQ(PaletteIndices(picture, palette, dither), (std::vector<std::uint8_t>{1, 0}));
}

TEST(Palette, QuantisingManyColoursFitsThePaletteAndStaysClose) {
  const RgbaPicture picture = test::Gradient(47, 33);
  for (const int entries : {2, 4, 16, 256}) {
    SCOPED_TRACE(entries);
    const std::vector<Rgba8> palette = QuantisedPalette(picture, entries);
    EXPECT_LE(palette.size(), std::size_t(entries));
    // Each refinement pass can only lower the error of the median cut's palette.
    auto error = [&](const std::vector<Rgba8>& p) {
      const std::vector<std::uint8_t> indices = PaletteIndices(picture, p, false);
      double sum = 0;
      for (std::size_t i = 0; i < indices.size(); ++i) {
        const Rgba8 a = picture.pixels[i], b = p[indices[i]];
        if (a.a == 0) continue;
        sum += (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b) + (a.a - b.a) * (a.a - b.a);
      }
      return sum / double(indices.size());
    };
    const double cut = error(QuantisedPalette(picture, entries, 0));
    const double refined = error(palette);
    EXPECT_LE(refined, cut);
    EXPECT_EQ(QuantisedPalette(picture, entries), palette);  // the same every time
  }
}

TEST(Palette, DitherMixesEntriesToTheWantedLevel) {
  // Grey 64 between black and white: nearest gives black everywhere; diffusion a
  // quarter of the pixels white.
  const std::vector<Rgba8> palette = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  const RgbaPicture grey = PictureOf(32, 32, std::vector<Rgba8>(1024, Rgba8{64, 64, 64, 255}));
  auto white_share = [&](bool dither) {
    const std::vector<std::uint8_t> indices = PaletteIndices(grey, palette, dither);
    return double(std::count(indices.begin(), indices.end(), 1)) / 1024;
  };
  EXPECT_EQ(white_share(false), 0.0);
  EXPECT_NEAR(white_share(true), 64.0 / 255, 0.01);
}

}  // namespace
}  // namespace kelvane::lvgl
