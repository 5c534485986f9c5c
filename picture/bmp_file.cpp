#include "bmp_file.h"

#include <algorithm>

#include "bitmap.h"
#include "picture_store.h"

namespace kelvane {

void LoadBMP(const std::string& name) {
  Bitmap bitmap;
  bitmap.LoadFromFile(name);
  ImageHeight = std::min(bitmap.Height(), kBmpKeptSize);
  ImageWidth = std::min(bitmap.Width(), kBmpKeptSize);
  for (int top = 0; top < ImageHeight; top += kStoreBandRows) {
    const int bottom = std::min(top + kStoreBandRows, ImageHeight);
    for (int x = 0; x < ImageWidth; ++x) {
      for (int y = top; y < bottom; ++y) ImageBuf[x][y] = bitmap.Pixel(x, y);
    }
  }
}

void SaveBMP(const std::string& name) {
  Bitmap bitmap;
  bitmap.SetWidth(ImageWidth);
  bitmap.SetHeight(ImageHeight);
  for (int top = 0; top < ImageHeight; top += kStoreBandRows) {
    const int bottom = std::min(top + kStoreBandRows, ImageHeight);
    for (int x = 0; x < ImageWidth; ++x) {
      for (int y = top; y < bottom; ++y) bitmap.SetPixel(x, y, ImageBuf[x][y]);
    }
  }
  bitmap.SaveToFile(name);
}

}  // namespace kelvane
