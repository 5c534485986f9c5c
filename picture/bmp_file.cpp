#include "bmp_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "bmp_reader.h"
#include "memory_budget.h"
#include "picture_store.h"

namespace kelvane {

namespace {

// The top-left kBmpKeptSize x kBmpKeptSize pixels of a picture, decoded straight from
// the file: the rest of a larger picture is never held in memory. The cells are kept
// from one file to the next, as a batch loads one after another.
class KeptCorner : public BmpRowSink {
 public:
  KeptCorner() : cells_(Cells()) {}

  Window Start(int width, int height) override {
    kept_ = {std::min(width, kBmpKeptSize), std::min(height, kBmpKeptSize)};
    cells_.assign(std::size_t(kept_.width) * std::size_t(kept_.height), 0);
    return kept_;
  }
  TColor* Row(int y) override { return cells_.data() + std::size_t(y) * std::size_t(kept_.width); }

  Window Kept() const { return kept_; }
  TColor Pixel(int x, int y) const { return cells_[std::size_t(y) * std::size_t(kept_.width) + std::size_t(x)]; }

 private:
  static std::vector<TColor>& Cells() {
    thread_local std::vector<TColor> cells;
    return cells;
  }

  std::vector<TColor>& cells_;
  Window kept_;
};

// Every pixel of a picture, straight into a full picture's rows, alpha laid over the
// background.
class FullPictureRows : public BmpRowSink {
 public:
  FullPictureRows(FullPicture& picture, TColor background) : picture_(picture), background_(background) {}

  Window Start(int width, int height) override {
    picture_.width = width;
    picture_.height = height;
    ReserveMemory(std::uint64_t(width) * std::uint64_t(height) * sizeof(TColor));
    picture_.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    return {width, height};
  }
  TColor* Row(int y) override { return picture_.pixels.data() + std::size_t(y) * std::size_t(picture_.width); }
  std::optional<TColor> Background() const override { return background_; }

 private:
  FullPicture& picture_;
  TColor background_;
};

}  // namespace

FullPicture ReadBmpPicture(const std::string& name, bool& cut_short, TColor background) {
  FullPicture picture;
  FullPictureRows sink(picture, background);
  cut_short = ReadBmpFile(name, sink);
  return picture;
}

void WriteBmpPicture(const FullPicture& picture, const std::string& name) {
  Bitmap bitmap;
  bitmap.SetWidth(picture.width);
  bitmap.SetHeight(picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) bitmap.SetPixel(x, y, picture.At(x, y));
  }
  bitmap.SaveToFile(name);
}

bool LoadBMP(const std::string& name) {
  KeptCorner corner;
  const bool cut_short = ReadBmpFile(name, corner);
  ImageHeight = corner.Kept().height;
  ImageWidth = corner.Kept().width;
  for (int top = 0; top < ImageHeight; top += kStoreBandRows) {
    const int bottom = std::min(top + kStoreBandRows, ImageHeight);
    for (int x = 0; x < ImageWidth; ++x) {
      for (int y = top; y < bottom; ++y) ImageBuf[x][y] = corner.Pixel(x, y);
    }
  }
  return cut_short;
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
