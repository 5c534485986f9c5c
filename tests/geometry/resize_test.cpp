// The resize layout of each fit, the Lanczos-3 resampler against Pillow's LANCZOS on a
// small photograph, and the row stage: what it holds and when it gives rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "orientation.h"
#include "pillow_lanczos_fixture.h"
#include "resize.h"
#include "test_support.h"

namespace kelvane {
namespace {

RgbaPicture Filled(int width, int height, Rgba8 colour) {
  return RgbaPicture{width, height, std::vector<Rgba8>(std::size_t(width) * std::size_t(height), colour)};
}

TEST(PlanResize, FitModesOnATwoToOnePicture) {
  const struct {
    const char* what;
    int source_width, source_height;
    ResizeTarget target;
    FitMode fit;
    ResizeLayout expected;  // output, scaled, window x y, placed x y w h
  } cases[] = {
      {"contain: bands above and below", 200, 100, {100, 100}, FitMode::Contain, {100, 100, 100, 50, 0, 0, 0, 25, 100, 50}},
      {"cover: the middle kept", 200, 100, {100, 100}, FitMode::Cover, {100, 100, 200, 100, 50, 0, 0, 0, 100, 100}},
      {"fill: stretched", 200, 100, {100, 100}, FitMode::Fill, {100, 100, 100, 100, 0, 0, 0, 0, 100, 100}},
      {"contain: bands left and right", 200, 100, {300, 100}, FitMode::Contain, {300, 100, 200, 100, 0, 0, 50, 0, 200, 100}},
      {"cover: top and bottom cut", 200, 100, {300, 100}, FitMode::Cover, {300, 100, 300, 150, 0, 25, 0, 0, 300, 100}},
      {"contain: the same shape fills", 200, 100, {50, 25}, FitMode::Contain, {50, 25, 50, 25, 0, 0, 0, 0, 50, 25}},
      {"contain: 50.5 rounds up, odd margin", 200, 100, {101, 100}, FitMode::Contain, {101, 100, 101, 51, 0, 0, 0, 24, 101, 51}},
      {"Wx keeps the shape, fit aside", 200, 100, {50, 0}, FitMode::Cover, {50, 25, 50, 25, 0, 0, 0, 0, 50, 25}},
      {"xH keeps the shape", 200, 100, {0, 30}, FitMode::Contain, {60, 30, 60, 30, 0, 0, 0, 0, 60, 30}},
      {"xH: 2/3 rounds to 1", 3, 2, {1, 0}, FitMode::Contain, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
      {"Wx: a side of 0.01 is 1", 1000, 1, {10, 0}, FitMode::Contain, {10, 1, 10, 1, 0, 0, 0, 0, 10, 1}},
      {"contain: a thin picture keeps a side of 1", 1000, 1, {10, 10}, FitMode::Contain, {10, 10, 10, 1, 0, 0, 0, 4, 10, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlanResize(c.source_width, c.source_height, c.target, c.fit), c.expected) << c.what;
  }
}

TEST(PlanResize, RefusesAnOutputPastTheLimits) {
  EXPECT_EQ(test::MessageOf([] { PlanResize(1, 1000, {100, 0}, FitMode::Contain); }),
            "Resized to 100 x 100000, the picture of 1 x 1000 pixels would pass the largest picture "
            "(32768 pixels a side, 67108864 in all)");
  EXPECT_NE(test::MessageOf([] { PlanResize(1, 1, {0, 32768}, FitMode::Contain); }), "");  // 32768 x 32768
  EXPECT_EQ(test::MessageOf([] { PlanResize(0, 10, {5, 5}, FitMode::Fill); }), "Cannot resize an empty picture");
  EXPECT_EQ(test::MessageOf([] { PlanResize(1, 1, {0, 32768 / 4}, FitMode::Contain); }), "");
  EXPECT_NE(test::MessageOf([] { PlanResize(1, 1, {INT_MAX, 1}, FitMode::Fill); }), "");
  EXPECT_NE(test::MessageOf([] { PlanResize(INT_MAX, 1, {0, INT_MAX}, FitMode::Fill); }), "");
}

// Within 2 levels of Pillow's Image.resize(..., Image.LANCZOS) in every channel, down by
// 1.5, 3.3 and 10 times and up by 2.
TEST(Resized, MatchesPillowLanczos) {
  RgbaPicture photo;
  photo.width = kPhotoWidth;
  photo.height = kPhotoHeight;
  for (int i = 0; i < kPhotoWidth * kPhotoHeight; ++i) {
    photo.pixels.push_back(Rgba8{kPhotoRgb[3 * i], kPhotoRgb[3 * i + 1], kPhotoRgb[3 * i + 2], 255});
  }
  for (const PillowLanczosOutput& c : kPillowLanczosOutputs) {
    const RgbaPicture part = Cropped(photo, {c.x, c.y, c.part_width, c.part_height});
    const RgbaPicture ours =
        Resized(part, PlanResize(part.width, part.height, {c.width, c.height}, FitMode::Fill), Rgba8{});
    ASSERT_EQ(ours.width, c.width);
    ASSERT_EQ(ours.height, c.height);
    int worst = 0;
    for (int i = 0; i < c.width * c.height; ++i) {
      const Rgba8 p = ours.pixels[std::size_t(i)];
      worst = std::max({worst, std::abs(p.r - c.rgb[3 * i]), std::abs(p.g - c.rgb[3 * i + 1]),
                        std::abs(p.b - c.rgb[3 * i + 2])});
      ASSERT_EQ(p.a, 255);
    }
    EXPECT_LE(worst, 2) << c.width << " x " << c.height;
  }
}

TEST(Resized, SameSizeGivesTheSamePixels) {
  RgbaPicture picture = Filled(7, 5, {});
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = Rgba8{std::uint8_t(i * 37), std::uint8_t(i * 91), std::uint8_t(i * 13), std::uint8_t(i * 53 + 1)};
    if (picture.pixels[i].a == 0) picture.pixels[i] = Rgba8{0, 0, 0, 0};
  }
  EXPECT_EQ(Resized(picture, PlanResize(7, 5, {7, 5}, FitMode::Fill), {}).pixels, picture.pixels);
}

TEST(Resized, OneColourStaysThatColour) {
  const Rgba8 colour{10, 200, 30, 255};
  const RgbaPicture picture = Filled(13, 7, colour);
  for (ResizeTarget target : {ResizeTarget{5, 9}, ResizeTarget{40, 3}, ResizeTarget{1, 1}, ResizeTarget{131, 70}}) {
    const RgbaPicture out = Resized(picture, PlanResize(13, 7, target, FitMode::Fill), {});
    EXPECT_EQ(out.pixels, Filled(target.width, target.height, colour).pixels) << target.width << "x" << target.height;
  }
}

// Transparent pixels count by their alpha: the red hidden under alpha 0 never shows,
// down or up, and opaque green stays green up to the edge.
TEST(Resized, TransparentColourDoesNotBleed) {
  RgbaPicture picture = Filled(8, 8, Rgba8{0, 255, 0, 255});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) picture.Row(y)[std::size_t(x)] = Rgba8{255, 0, 0, 0};
  }
  for (ResizeTarget target : {ResizeTarget{3, 3}, ResizeTarget{19, 19}}) {
    const RgbaPicture out = Resized(picture, PlanResize(8, 8, target, FitMode::Fill), {});
    for (const Rgba8& p : out.pixels) {
      EXPECT_EQ(p.r, 0);
      EXPECT_EQ(p.b, 0);
      if (p.a != 0) {
        EXPECT_EQ(p.g, 255);
      }
    }
  }
}

TEST(Resized, ContainPlacesThePictureOnTheBackground) {
  const Rgba8 red{255, 0, 0, 255};
  const Rgba8 blue{0, 0, 255, 128};
  const RgbaPicture out = Resized(Filled(20, 10, red), PlanResize(20, 10, {10, 10}, FitMode::Contain), blue);
  ASSERT_EQ(out.width, 10);
  ASSERT_EQ(out.height, 10);
  for (int y = 0; y < 10; ++y) {
    for (const Rgba8& p : out.Row(y)) EXPECT_EQ(p, y >= 2 && y < 7 ? red : blue) << "row " << y;
  }
}

TEST(Resized, CoverKeepsTheMiddle) {
  // Columns black, white, white, black: covering 2 x 2 at the same scale keeps the whites.
  RgbaPicture picture = Filled(4, 2, Rgba8{0, 0, 0, 255});
  for (int y = 0; y < 2; ++y) picture.Row(y)[1] = picture.Row(y)[2] = Rgba8{255, 255, 255, 255};
  const RgbaPicture out = Resized(picture, PlanResize(4, 2, {2, 2}, FitMode::Cover), {});
  EXPECT_EQ(out.pixels, Filled(2, 2, Rgba8{255, 255, 255, 255}).pixels);
}

// Cover resamples only the kept window, and gives the very pixels of the whole scaled
// picture cut at that window: shrinking (rows added into output sums) and enlarging
// (output rows gathered from source rows).
TEST(Resized, CoverIsTheScaledPictureCut) {
  for (auto [sw, sh, target] : {std::tuple{30, 50, ResizeTarget{10, 10}}, std::tuple{50, 30, ResizeTarget{9, 9}},
                                std::tuple{4, 8, ResizeTarget{16, 16}}, std::tuple{8, 4, ResizeTarget{15, 15}}}) {
    RgbaPicture picture = Filled(sw, sh, {});
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      picture.pixels[i] = Rgba8{std::uint8_t(i * 37), std::uint8_t(i * 91), std::uint8_t(i * 13), std::uint8_t(i * 7 + 100)};
    }
    const ResizeLayout cover = PlanResize(sw, sh, target, FitMode::Cover);
    const RgbaPicture whole =
        Resized(picture, PlanResize(sw, sh, {cover.scaled_width, cover.scaled_height}, FitMode::Fill), {});
    const RgbaPicture cut = Cropped(whole, {cover.window_x, cover.window_y, target.width, target.height});
    EXPECT_EQ(Resized(picture, cover, {}).pixels, cut.pixels) << sw << " x " << sh;
  }
}

// The stage holds about seven rows whatever the scale: a shrinking one the sums of the
// output rows a source row falls under, an enlarging one the last source rows.
TEST(ResizeRows, HoldsAFewRowsAtAnyScale) {
  const struct {
    int source_height, height, most_rows;
  } cases[] = {{1000, 100, 8}, {30000, 3, 7}, {1000, 999, 8}, {100, 200, 7}, {10, 30000, 7}, {7, 7, 7}};
  for (const auto& c : cases) {
    EXPECT_LE(ResizeRows(5, c.source_height, PlanResize(5, c.source_height, {5, c.height}, FitMode::Fill), {})
                  .RowsHeld(),
              c.most_rows)
        << c.source_height << " to " << c.height;
  }
}

// Down by 10, the stage gives each output row as soon as the source rows under it have
// come.
TEST(ResizeRows, GivesRowsAsTheyCome) {
  const RgbaPicture picture = Filled(30, 1000, Rgba8{1, 2, 3, 255});
  ResizeRows stage(30, 1000, PlanResize(30, 1000, {3, 100}, FitMode::Fill), {});
  int given = 0;
  for (int y = 0; y < 1000; ++y) {
    while (stage.RowReady()) {
      EXPECT_EQ(stage.NextRow().size(), 3u);
      ++given;
    }
    if (y == 500) {
      EXPECT_GE(given, 47);  // output row 47 reads source rows up to about 500
    }
    stage.TakeRow(picture.Row(y));
  }
  while (stage.RowReady()) {
    stage.NextRow();
    ++given;
  }
  EXPECT_EQ(given, 100);
  EXPECT_THROW(stage.TakeRow(picture.Row(0)), std::logic_error);  // one row too many
}

TEST(ResizeRows, RefusesARowWhileOneIsReady) {
  const RgbaPicture picture = Filled(4, 4, Rgba8{});
  ResizeRows stage(4, 4, PlanResize(4, 4, {4, 8}, FitMode::Contain), {});  // background rows come first
  ASSERT_TRUE(stage.RowReady());
  EXPECT_THROW(stage.TakeRow(picture.Row(0)), std::logic_error);
  ResizeRows other(4, 4, PlanResize(4, 4, {2, 2}, FitMode::Fill), {});
  EXPECT_THROW(other.TakeRow(std::span<const Rgba8>(picture.pixels).first(3)), std::logic_error);
  EXPECT_THROW(other.NextRow(), std::logic_error);
  ResizeLayout outside = PlanResize(4, 4, {2, 2}, FitMode::Cover);
  outside.window_x = 1;
  EXPECT_THROW(ResizeRows(4, 4, outside, {}), std::invalid_argument);
}

// The factor a decoder may shrink by leaves the picture at least 8 times the size that
// the whole is resampled to, on both sides; the sides as the resize sees them (a turned
// photo's swap before it asks).
TEST(DecodeShrinkFactor, LeavesEightTimesTheResampledSize) {
  const struct {
    int width, height;
    ResizeTarget target;
    FitMode fit;
    int factor;
  } cases[] = {
      {4000, 3000, {240, 320}, FitMode::Contain, 2},  // resampled to 240 x 180
      {3000, 4000, {240, 320}, FitMode::Contain, 1},  // 240 x 320: 3000 / 240 is 12.5
      {4000, 3000, {320, 240}, FitMode::Contain, 1},  // 320 x 240: 4000 / 320 is 12.5
      {4000, 3000, {120, 90}, FitMode::Fill, 4},
      {4000, 3000, {60, 45}, FitMode::Fill, 8},
      {4000, 3000, {10, 10}, FitMode::Fill, 8},        // no more than 8
      {4000, 3000, {60, 190}, FitMode::Fill, 1},       // the width alone would do
      {4000, 3000, {250, 0}, FitMode::Contain, 1},     // 250 x 188: 16 x 188 is 3008
      {4000, 3000, {240, 320}, FitMode::Cover, 1},     // 427 x 320 before the sides are cut
      {4000, 3000, {120, 160}, FitMode::Cover, 2},     // 213 x 160
      {3840, 2880, {240, 180}, FitMode::Fill, 2},      // exactly 16 times
      {3839, 2880, {240, 180}, FitMode::Fill, 1},
      {100, 100, {200, 200}, FitMode::Fill, 1},        // enlarged
      {100, 100, {0, 0}, FitMode::Fill, 1},            // refused, by the resize itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeShrinkFactor(c.width, c.height, c.target, c.fit), c.factor)
        << c.width << " x " << c.height << " to " << c.target.width << " x " << c.target.height;
  }
}

// A picture shrunk by 8, its last row standing for 1 of 8 rows, resizes as the full
// picture does: each of its rows counts where the rows it stands for lie. Taken as
// spanning its rounded-up side, or with the last row counting in full, it would not.
TEST(ResizeRows, AShrunkSourceLiesAsTheFullPicture) {
  const int full = 1001;  // 125 shrunk rows of 8, and one of 1
  RgbaPicture picture{1, full, {}};
  const auto level = [](double y) { return std::uint8_t(y * 255.0 / 1000.0 + 0.5); };
  // Red rises down the picture; green lights the last row alone.
  for (int y = 0; y < full; ++y) picture.pixels.push_back({level(y), std::uint8_t(y == full - 1 ? 255 : 0), 0, 255});
  RgbaPicture shrunk{1, 126, {}};
  for (int s = 0; s < 126; ++s) {
    const int rows = std::min(8, full - 8 * s);
    shrunk.pixels.push_back({level(8 * s + (rows - 1) / 2.0), std::uint8_t(s == 125 ? 255 : 0), 0, 255});
  }
  const ResizeLayout layout = PlanResize(1, full, {1, 20}, FitMode::Fill);
  const RgbaPicture expected = Resized(picture, layout, {});
  ResizeRows stage(1, 126, layout, {}, ShrunkSource{8, 1, full});
  std::vector<Rgba8> out;
  for (int y = 0; y < 126; ++y) {
    while (stage.RowReady()) out.push_back(stage.NextRow()[0]);
    stage.TakeRow(shrunk.Row(y));
  }
  while (stage.RowReady()) out.push_back(stage.NextRow()[0]);
  ASSERT_EQ(out.size(), 20u);
  for (int j = 0; j < 20; ++j) {
    EXPECT_NEAR(out[std::size_t(j)].r, expected.pixels[std::size_t(j)].r, 1) << "row " << j;
    EXPECT_NEAR(out[std::size_t(j)].g, expected.pixels[std::size_t(j)].g, 1) << "row " << j;
  }
  // A shrunk source of another size than the factor gives is refused.
  EXPECT_THROW(ResizeRows(1, 125, layout, {}, ShrunkSource{8, 1, full}), std::invalid_argument);
}

}  // namespace
}  // namespace kelvane
