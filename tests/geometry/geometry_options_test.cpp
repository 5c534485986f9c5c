// The geometry options' texts: what each takes, and the error text for what it refuses.
#include <gtest/gtest.h>

#include "geometry_options.h"

namespace kelvane {
namespace {

// Each text is parsed into a crop filled beforehand with sevens. A good text must give no error
// and its four numbers. A refused one must give an error and leave the sevens in place, so
// ParseCrop writes its result only when the whole text is accepted. The rows take width and height
// up to 32768 and refuse 32769 and 0. They also refuse a space, a plus sign, a trailing comma, and
// a number too long for any side.
TEST(ParseCrop, Table) {
  const struct {
    const char* text;
    bool good;
    CropRectangle crop;
  } cases[] = {
      {"10,20,30,40", true, {10, 20, 30, 40}},
      {"0,0,1,1", true, {0, 0, 1, 1}},
      {"0,0,32768,32768", true, {0, 0, 32768, 32768}},
      {"0,0,32769,1", false, {}},   // wider than any picture
      {"0,0,0,5", false, {}},       // empty
      {"1,2,3", false, {}},
      {"1,2,3,4,5", false, {}},
      {"-1,0,5,5", false, {}},
      {"1, 2,3,4", false, {}},
      {"1,2,3,", false, {}},
      {"+1,2,3,4", false, {}},
      {"99999999999,0,1,1", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // No row expects the sevens, so a parser that filled in some fields of a refused text before
    // failing would show here.
    CropRectangle crop{7, 7, 7, 7};
    const auto error = ParseCrop(c.text, crop);
    EXPECT_EQ(!error.has_value(), c.good) << c.text;
    EXPECT_EQ(crop, c.good ? c.crop : (CropRectangle{7, 7, 7, 7})) << c.text;
  }
  CropRectangle crop;
  // A refused text comes back quoted in single quotes after a description of the form it accepts.
  EXPECT_EQ(ParseCrop("5,5", crop), "takes X,Y,W,H in pixels, W and H from 1 to 32768, not '5,5'");
}

// A side left out comes back as 0, so "240x" gives {240, 0}; a 0 written out is refused. Either a
// small or a capital X separates the sides, but only once and with nothing around them.
TEST(ParseResize, Table) {
  const struct {
    const char* text;
    bool good;
    ResizeTarget target;
  } cases[] = {
      {"240x320", true, {240, 320}},
      {"240x", true, {240, 0}},
      {"x320", true, {0, 320}},
      {"1x1", true, {1, 1}},
      {"8192x8192", true, {8192, 8192}},
      {"x", false, {}},
      {"0x10", false, {}},
      {"10x0", false, {}},
      {"240X320", true, {240, 320}},  // a capital X as well
      {"X320", true, {0, 320}},
      {"240xX320", false, {}},
      {"240*320", false, {}},
      {"240x320x1", false, {}},
      {"32769x1", false, {}},
      {" 240x320", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // The nines play the same part as the sevens above: a refused text must leave the target as it
    // was.
    ResizeTarget target{9, 9};
    const auto error = ParseResize(c.text, target);
    EXPECT_EQ(!error.has_value(), c.good) << c.text;
    EXPECT_EQ(target, c.good ? c.target : (ResizeTarget{9, 9})) << c.text;
  }
  ResizeTarget target;
  EXPECT_EQ(ParseResize("big", target), "takes WxH, Wx or xH in pixels from 1 to 32768, not 'big'");
  // Each side within the limit, but more pixels than any picture may have.
  EXPECT_EQ(ParseResize("32768x32768", target), "gives 32768x32768, more than 67108864 pixels");
}

// Each parser returns nothing on success and a message otherwise. Only the exact words are taken:
// case counts ("H", "Contain"), and "0", "360", "-90" and "90.0" are refused as rotations.
TEST(ParseRotationFlipFit, Table) {
  Rotation rotation{};
  EXPECT_FALSE(ParseRotation("90", rotation));
  EXPECT_EQ(rotation, Rotation::Clockwise90);
  EXPECT_FALSE(ParseRotation("180", rotation));
  EXPECT_EQ(rotation, Rotation::Clockwise180);
  EXPECT_FALSE(ParseRotation("270", rotation));
  EXPECT_EQ(rotation, Rotation::Clockwise270);
  for (const char* bad : {"0", "360", "-90", "90.0", "45", ""}) EXPECT_TRUE(ParseRotation(bad, rotation)) << bad;
  EXPECT_EQ(ParseRotation("45", rotation), "takes 90, 180 or 270 (degrees clockwise), not '45'");

  FlipDirection flip{};
  EXPECT_FALSE(ParseFlip("h", flip));
  EXPECT_EQ(flip, FlipDirection::Horizontal);
  EXPECT_FALSE(ParseFlip("v", flip));
  EXPECT_EQ(flip, FlipDirection::Vertical);
  for (const char* bad : {"H", "x", "hv", ""}) EXPECT_TRUE(ParseFlip(bad, flip)) << bad;
  EXPECT_EQ(ParseFlip("x", flip), "takes h (left to right) or v (top to bottom), not 'x'");

  FitMode fit{};
  EXPECT_FALSE(ParseFit("contain", fit));
  EXPECT_EQ(fit, FitMode::Contain);
  EXPECT_FALSE(ParseFit("cover", fit));
  EXPECT_EQ(fit, FitMode::Cover);
  EXPECT_FALSE(ParseFit("fill", fit));
  EXPECT_EQ(fit, FitMode::Fill);
  for (const char* bad : {"stretch", "Contain", ""}) EXPECT_TRUE(ParseFit(bad, fit)) << bad;
  EXPECT_EQ(ParseFit("stretch", fit), "takes contain, cover or fill, not 'stretch'");
}

}  // namespace
}  // namespace kelvane
