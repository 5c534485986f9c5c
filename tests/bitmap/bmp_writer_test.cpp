#include <gtest/gtest.h>

#include <cstdint>

#include "bitmap.h"
#include "test_support.h"

namespace kelvane {
namespace {

TEST(BmpWriterTest, WritesA24BitFileBottomRowFirst) {
  Bitmap bitmap;
  bitmap.SetWidth(3);
  bitmap.SetHeight(2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) bitmap.SetPixel(x, y, RGB(std::uint8_t(10 * y + x), 0xA0, 0xB0 + std::uint8_t(x)));
  }
  const test::Bytes expected = {
      'B', 'M',                // signature
      78, 0, 0, 0,             // file size: 14 + 40 + 24
      0, 0, 0, 0,              // reserved
      54, 0, 0, 0,             // pixel data offset
      40, 0, 0, 0,             // info header size
      3, 0, 0, 0,              // width
      2, 0, 0, 0,              // height, positive: bottom row first
      1, 0,                    // planes
      24, 0,                   // bits per pixel
      0, 0, 0, 0,              // compression: none
      24, 0, 0, 0,             // image size: 2 rows of 9 bytes padded to 12
      0, 0, 0, 0, 0, 0, 0, 0,  // resolution
      0, 0, 0, 0,              // colours used
      0, 0, 0, 0,              // colours important
      // Bottom row (y = 1), blue, green, red per pixel, then padding.
      0xB0, 0xA0, 10, 0xB1, 0xA0, 11, 0xB2, 0xA0, 12, 0, 0, 0,
      // Top row (y = 0).
      0xB0, 0xA0, 0, 0xB1, 0xA0, 1, 0xB2, 0xA0, 2, 0, 0, 0,
  };
  EXPECT_EQ(bitmap.SaveToBytes(), expected);
}

TEST(BmpWriterTest, AnEmptyBitmapHasNoBytes) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{128, 0}, std::pair{0, 5}}) {
    Bitmap bitmap;
    bitmap.SetWidth(w);
    bitmap.SetHeight(h);
    EXPECT_TRUE(bitmap.SaveToBytes().empty());
  }
}

}  // namespace
}  // namespace kelvane
