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
  for (int x = 0; x < ImageWidth; ++x) {
    for (int y = 0; y < ImageHeight; ++y) ImageBuf[x][y] = bitmap.Pixel(x, y);
  }
}

void SaveBMP(const std::string& name) {
  Bitmap bitmap;
  bitmap.SetWidth(ImageWidth);
  bitmap.SetHeight(ImageHeight);
  for (int x = 0; x < ImageWidth; ++x) {
    for (int y = 0; y < ImageHeight; ++y) bitmap.SetPixel(x, y, ImageBuf[x][y]);
  }
  bitmap.SaveToFile(name);
}

}  // namespace kelvane
