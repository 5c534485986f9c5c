/*
 * Checks that ClearImage sets the store's width and height to zero and zeroes every cell of
 * ImageBuf, not just those inside the extent.
 */
#include <gtest/gtest.h>

#include "picture_store.h"

namespace kelvane {
namespace {

TEST(PictureStoreTest, ClearImageEmptiesExtentAndEveryCell) {
  ImageWidth = 200;
  ImageHeight = 100;
  ImageBuf[0][0] = 1;
  ImageBuf[255][255] = 2;
  // Row 200 lies past the height of 100, so this cell shows clearing reaches beyond the extent.
  ImageBuf[17][200] = 3;
  ClearImage();
  EXPECT_EQ(ImageWidth, 0);
  EXPECT_EQ(ImageHeight, 0);
  for (const auto& column : ImageBuf) {
    for (const TColor cell : column) ASSERT_EQ(cell, 0u);
  }
}

}  // namespace
}  // namespace kelvane
