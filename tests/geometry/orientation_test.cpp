// Turns, mirrors and crops with exact pixels on small asymmetric pictures, written as
// rows of letters ("ABC/DEF": two rows of three pixels, each letter a distinct pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "orientation.h"
#include "test_support.h"

namespace kelvane {
namespace {

// The width is the position of the first '/', or the text's length without one. Each other
// character adds one pixel, and the height is the pixel count over the width. "ABC/DEF" gives
// width 3, six pixels and height 2. Row lengths are not compared.
RgbaPicture Letters(const std::string& rows) {
  RgbaPicture picture;
  picture.width = int(rows.find('/') == std::string::npos ? rows.size() : rows.find('/'));
  for (char c : rows) {
    if (c == '/') continue;
    // Each channel differs, so a channel taken from the wrong pixel shows.
    picture.pixels.push_back(Rgba8{std::uint8_t(c), std::uint8_t(c + 1), std::uint8_t(c + 2), std::uint8_t(200 + c % 50)});
  }
  // The zero check keeps an empty text from dividing by zero; it gives a picture of 0 x 0.
  picture.height = picture.width == 0 ? 0 : int(picture.pixels.size()) / picture.width;
  return picture;
}

// Text undoes Letters. For each pixel it rebuilds what Letters makes from the red channel and
// writes that letter only if all four channels match, else '?'. 'A' must be {65, 66, 67, 215},
// since 65 % 50 is 15, so a pixel mixing channels from two letters shows.
std::string Text(const RgbaPicture& picture) {
  std::string rows;
  for (int y = 0; y < picture.height; ++y) {
    if (y > 0) rows += '/';
    for (const Rgba8& p : picture.Row(y)) rows += Letters(std::string(1, char(p.r))).pixels[0] == p ? char(p.r) : '?';
  }
  return rows;
}

// Values 5 to 8 swap the sides, giving three rows of two. The size check catches pixels left over
// or missing. An empty picture turned must stay empty.
TEST(Oriented, EveryCameraOrientation) {
  const RgbaPicture stored = Letters("ABC/DEF");
  const struct {
    CameraOrientation orientation;
    const char* shown;
  } cases[] = {
      {CameraOrientation::Normal, "ABC/DEF"},
      {CameraOrientation::MirrorHorizontal, "CBA/FED"},
      {CameraOrientation::Rotate180, "FED/CBA"},
      {CameraOrientation::MirrorVertical, "DEF/ABC"},
      {CameraOrientation::Transpose, "AD/BE/CF"},
      {CameraOrientation::Rotate90, "DA/EB/FC"},  // a quarter turn clockwise: the left column on top
      {CameraOrientation::Transverse, "FC/EB/DA"},
      {CameraOrientation::Rotate270, "CF/BE/AD"},
  };
  for (const auto& c : cases) {
    const RgbaPicture shown = Oriented(stored, c.orientation);
    EXPECT_EQ(Text(shown), c.shown) << "orientation " << int(c.orientation);
    EXPECT_EQ(shown.pixels.size(), std::size_t(shown.width) * std::size_t(shown.height));
  }
  EXPECT_EQ(Oriented(RgbaPicture{}, CameraOrientation::Rotate90).pixels.size(), 0u);
}

// Rotated and Flipped give the same pixels as the camera orientations Rotate90, Rotate180,
// Rotate270, MirrorHorizontal and MirrorVertical. A quarter turn and then three quarters restores
// the picture.
TEST(RotatedAndFlipped, Table) {
  const RgbaPicture picture = Letters("ABC/DEF");
  EXPECT_EQ(Text(Rotated(picture, Rotation::Clockwise90)), "DA/EB/FC");
  EXPECT_EQ(Text(Rotated(picture, Rotation::Clockwise180)), "FED/CBA");
  EXPECT_EQ(Text(Rotated(picture, Rotation::Clockwise270)), "CF/BE/AD");
  EXPECT_EQ(Text(Flipped(picture, FlipDirection::Horizontal)), "CBA/FED");
  EXPECT_EQ(Text(Flipped(picture, FlipDirection::Vertical)), "DEF/ABC");
  EXPECT_EQ(Text(Rotated(Rotated(picture, Rotation::Clockwise90), Rotation::Clockwise270)), "ABC/DEF");
}

// The rectangle is x, y, w, h. {1, 1, 2, 2} keeps columns 1 and 2 of rows 1 and 2, which are
// "FG/JK". A rectangle of the whole picture keeps it all.
TEST(Cropped, KeepsTheRectangle) {
  const RgbaPicture picture = Letters("ABCD/EFGH/IJKL");
  EXPECT_EQ(Text(Cropped(picture, {1, 1, 2, 2})), "FG/JK");
  EXPECT_EQ(Text(Cropped(picture, {0, 0, 4, 3})), "ABCD/EFGH/IJKL");
  EXPECT_EQ(Text(Cropped(picture, {3, 2, 1, 1})), "L");
  EXPECT_EQ(Text(Cropped(picture, {0, 1, 4, 1})), "EFGH");
}

// Any rectangle past an edge, with a negative origin, or at INT_MAX, where x + w goes past the int
// range, must throw. A zero width or height is refused with its own message even when its origin
// lies inside.
TEST(Cropped, RefusesARectangleNotInsideThePicture) {
  const RgbaPicture picture = Letters("ABCD/EFGH/IJKL");
  const struct {
    CropRectangle crop;
    const char* message;
  } cases[] = {
      {{3, 0, 2, 1}, "The crop 3,0,2,1 does not lie inside the picture of 4 x 3 pixels"},
      {{0, 3, 1, 1}, "The crop 0,3,1,1 does not lie inside the picture of 4 x 3 pixels"},
      {{0, 0, 4, 4}, "The crop 0,0,4,4 does not lie inside the picture of 4 x 3 pixels"},
      {{-1, 0, 1, 1}, "The crop -1,0,1,1 does not lie inside the picture of 4 x 3 pixels"},
      {{INT_MAX, 0, 1, 1}, "The crop 2147483647,0,1,1 does not lie inside the picture of 4 x 3 pixels"},
      {{0, 0, 0, 1}, "The crop 0,0,0,1 is empty"},
      {{1, 1, 1, 0}, "The crop 1,1,1,0 is empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::MessageOf([&] { Cropped(picture, c.crop); }), c.message);
  }
}

// One orientation for two in a row, checked against turning twice for every pair, on a
// picture whose sides differ so that a swap on the wrong axis shows.
TEST(Followed, EveryPairIsTurningTwice) {
  // Orienting once by Followed(a, b) must equal orienting by a and then by b, for all 64 pairs.
  const RgbaPicture stored = Letters("ABC/DEF");
  for (int first = 1; first <= 8; ++first) {
    for (int second = 1; second <= 8; ++second) {
      const CameraOrientation a = CameraOrientation(first), b = CameraOrientation(second);
      EXPECT_EQ(Text(Oriented(stored, Followed(a, b))), Text(Oriented(Oriented(stored, a), b)))
          << first << " then " << second;
    }
  }
  // "ABC/DEF" turned clockwise is "DA/EB/FC", and mirrored left to right that is "AD/BE/CF", the
  // Transpose row.
  EXPECT_EQ(Followed(OrientationOf(Rotation::Clockwise90), OrientationOf(FlipDirection::Horizontal)),
            CameraOrientation::Transpose);
}

// OrientedRow builds one shown row from pointers to the stored rows and the stored width.
// Assembling every row and comparing with Oriented checks each row of all eight values on a 4 x 3
// picture.
TEST(OrientedRow, EveryRowOfEveryOrientation) {
  const RgbaPicture stored = Letters("ABCD/EFGH/IJKL");
  for (int value = 1; value <= 8; ++value) {
    const RgbaPicture whole = Oriented(stored, CameraOrientation(value));
    RgbaPicture rows = whole;
    // A zeroed pixel reads as '?', because Letters would give {0, 1, 2, 200} for red 0. So any row
    // OrientedRow fails to write shows.
    std::fill(rows.pixels.begin(), rows.pixels.end(), Rgba8{});
    std::vector<const Rgba8*> stored_rows;
    for (int y = 0; y < stored.height; ++y) stored_rows.push_back(stored.Row(y).data());
    for (int y = 0; y < rows.height; ++y) {
      // The row given is rows.Row(y), whose length is the shown width: 3 for the values that swap
      // sides, 4 for the others.
      OrientedRow(stored_rows, stored.width, CameraOrientation(value), y, rows.Row(y));
    }
    EXPECT_EQ(Text(rows), Text(whole)) << "orientation " << value;
  }
}

}  // namespace
}  // namespace kelvane
