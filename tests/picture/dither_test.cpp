#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dither.h"
#include "full_picture_fixture.h"
#include "rgb565_rows.h"

namespace kelvane {
namespace {

// A 3 x 2 picture, worked by hand. Green is 128 everywhere, exactly level 32: no error,
// G6 = 32 throughout. Blue is 255 everywhere: 255 is above the top level's colour 248,
// so every pixel takes level 31 with error 7 and the errors it is handed only push the
// wanted value past 255, where it is clamped; B5 = 31 throughout. Red carries the
// fixture; E is the sum handed to a pixel, wanted = red + floor((E + 8) / 16), level
// = floor((wanted + 4) / 8), error = wanted - 8 * level:
//
//   (0,0) red 165, E   0: wanted 165, level 21 (168), error -3
//         -> (1,0) -21, (0,1) -15, (1,1) -3
//   (1,0) red  55, E -21: floor(-13/16) = -1, wanted 54, level 7 (56), error -2
//         -> (2,0) -14, (0,1) -6, (1,1) -10, (2,1) -2
//   (2,0) red 191, E -14: floor(-6/16) = -1, wanted 190, level 24 (192), error -2
//         -> (1,1) -6, (2,1) -10; the shares to the right fall outside
//   (0,1) red 127, E -21 (-15 - 6): floor(-13/16) = -1, wanted 126, level 16 (128),
//         error -2 -> (1,1) -14
//   (1,1) red  51, E -33 (-3 - 10 - 6 - 14): floor(-25/16) = -2, wanted 49, level 6
//         (48), error 1 -> (2,1) +7
//   (2,1) red 108, E  -5 (-2 - 10 + 7): floor(3/16) = 0, wanted 108, level 14 (112)
//
// Words: R5 * 2048 + 32 * 32 + 31, that is R5 * 0x800 + 0x41F. Truncation would give
// R5 = 20, 6, 23 / 15, 6, 13. The red values were picked so that each of these faults
// gives other words: the weights 1/16 and 3/16 or 7/16 and 5/16 swapped, the level
// rounded down instead of to the nearest, floor(E / 16) for floor((E + 8) / 16), and
// every other row taken right to left.
TEST(DitherTest, SmallFixtureWorkedByHand) {
  const FullPicture picture{3,
                            2,
                            {RGB(165, 128, 255), RGB(55, 128, 255), RGB(191, 128, 255),  //
                             RGB(127, 128, 255), RGB(51, 128, 255), RGB(108, 128, 255)}};
  const Rgb565Picture words = DitherToRgb565(picture);
  EXPECT_EQ(words.width, 3);
  EXPECT_EQ(words.height, 2);
  EXPECT_EQ(words.words, (std::vector<std::uint16_t>{0xAC1F, 0x3C1F, 0xC41F, 0x841F, 0x341F, 0x741F}));
}

// A wanted value past 255 is clamped before its level and error are taken. Red 255 takes
// level 31 (248) with error 7, of which 7/16 goes right: 255 + floor((49 + 8) / 16) = 258,
// clamped to 255, level 31 again with error 7; the third gets 240 + 3 = 243, level 30
// (240). Unclamped, 258 would pass on an error of 10, and 240 + 4 would round up to 31.
TEST(DitherTest, ClampsAt255) {
  const FullPicture picture{3, 1, {RGB(255, 0, 0), RGB(255, 0, 0), RGB(240, 0, 0)}};
  EXPECT_EQ(DitherToRgb565(picture).words, (std::vector<std::uint16_t>{0xF800, 0xF800, 0xF000}));
}

// Colours that a word holds exactly have no error to pass on: dithering gives the
// words truncation gives.
TEST(DitherTest, ExactColoursAreLeftAlone) {
  FullPicture picture = test::Gradient(47, 33);
  for (TColor& c : picture.pixels) c = ColorOfWord(WordOfColor(c));
  EXPECT_EQ(DitherToRgb565(picture).words, TruncateToRgb565(picture).words);
}

// Over a flat area the colours the words read back as average out to the colour
// itself (to within what the edges lose), where truncation is off by up to 7.
TEST(DitherTest, FlatAreasKeepTheirColourOnAverage) {
  const TColor colours[] = {RGB(100, 150, 200), RGB(7, 3, 7), RGB(1, 254, 247), RGB(132, 66, 33)};
  for (const TColor colour : colours) {
    const FullPicture picture{64, 64, std::vector<TColor>(64 * 64, colour)};
    const Rgb565Picture words = DitherToRgb565(picture);
    double sum[3] = {0, 0, 0};
    for (const std::uint16_t w : words.words) {
      const TColor c = ColorOfWord(w);
      sum[0] += RedOf(c);
      sum[1] += GreenOf(c);
      sum[2] += BlueOf(c);
    }
    const double n = double(words.words.size());
    // Green's top colour is 252, so 254 averages at most that.
    const double want[3] = {double(RedOf(colour)), std::min(252.0, double(GreenOf(colour))), double(BlueOf(colour))};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / n, want[k], 0.25) << std::hex << colour << " channel " << k;
  }
}

TEST(DitherTest, SameWordsEveryTimeAndNoPixelsNoWords) {
  const FullPicture picture = test::Gradient(255, 255);
  EXPECT_EQ(DitherToRgb565(picture).words, DitherToRgb565(picture).words);
  EXPECT_TRUE(DitherToRgb565(FullPicture{}).words.empty());
  EXPECT_TRUE(DitherToRgb565(FullPicture{5, 0, {}}).words.empty());
  EXPECT_EQ(DitherToRgb565(FullPicture{1, 1, {RGB(255, 255, 255)}}).words, std::vector<std::uint16_t>{0xFFFF});
}

}  // namespace
}  // namespace kelvane
