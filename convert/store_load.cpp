#include "store_load.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bmp_file.h"
#include "file_descriptor.h"
#include "geometry_chain.h"
#include "picture_store.h"
#include "stages.h"

namespace kelvane {

namespace {

// The last sink of a load: the rows it takes are kept aside and go into the store only
// once the picture is whole, so that a load that fails leaves the store as it was.
class StoreSink final : public RowSink {
 public:
  Wanted Start(int width, int height) override {
    width_ = std::min(width, kStoreSize);
    height_ = std::min(height, kStoreSize);
    cells_.assign(std::size_t(width_) * std::size_t(height_), 0);
    return {width_, height_, false};
  }
  void Take(int y, const Row& row) override {
    const std::span<const TColor> colors = ColorsOfRow(row, buffer_);
    std::copy_n(colors.begin(), width_, cells_.begin() + std::ptrdiff_t(y) * width_);
  }
  // Puts the picture into the store.
  void Commit() const {
    for (int x = 0; x < width_; ++x) {
      for (int y = 0; y < height_; ++y) ImageBuf[x][y] = cells_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    ImageWidth = width_;
    ImageHeight = height_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> cells_;
  std::vector<TColor> buffer_;
};

// An ANI file's rows as the reader cuts them: 128 words each, an incomplete last row
// left out. The store takes the first 256 of them.
PictureSize AniSizeOr(const std::string& path, PictureSize kept) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || kept.width <= 0 || kept.height < kStoreSize) {
    return kept;
  }
  const std::int64_t rows = std::int64_t(st.st_size) / (2 * kept.width);
  return rows > kept.height ? PictureSize{kept.width, int(std::min<std::int64_t>(rows, INT32_MAX))} : kept;
}

}  // namespace

PictureSize LoadIntoStore(const FileFormat& format, const std::string& path) {
  return LoadIntoStore(format, path, FormatSettings{});
}

PictureSize LoadIntoStore(const FileFormat& format, const std::string& path, const FormatSettings& settings) {
  const OpenFile opened(path);
  RowBuffers buffers;
  if (opened.regular()) buffers.source = &opened;
  const std::unique_ptr<RowReader> reader =
      format.through_store ? format.store_rows(path, buffers) : format.rows(path, settings, buffers);

  StoreSink store;
  const int side = format.through_store ? format.store_side : kBmpKeptSize;
  std::optional<CornerStage> corner;
  RowSink* chain = &store;
  if (side != 0) chain = &corner.emplace(*chain, side);
  const CameraOrientation orientation = SourceOrientation(format, opened);
  std::optional<AlphaStage> alpha;
  if (reader->GivesAlpha() || orientation != CameraOrientation::Normal) chain = &alpha.emplace(*chain, TColor{0});
  GeometryChain turned(orientation, GeometrySettings{}, TColor{0}, *chain);
  RowSink& first = turned.First();

  const Wanted wanted = reader->Open(first);
  reader->Give(first);
  first.Finish();
  store.Commit();
  if (corner) return {corner->FullWidth(), corner->FullHeight()};
  if (format.id == FormatId::Ani) return AniSizeOr(path, {ImageWidth, ImageHeight});
  return {wanted.width, wanted.height};
}

}  // namespace kelvane
