#include "store_loading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bmp_file.h"
#include "bmp_header.h"
#include "file_descriptor.h"
#include "file_names.h"
#include "picture_store.h"

namespace kelvane {

namespace {

// "*.jpg;*.jpeg" has the extensions ".JPG" and ".JPEG".
bool MaskHasExtension(std::string_view mask, const std::string& upper_extension) {
  while (!mask.empty()) {
    const std::size_t end = std::min(mask.find(';'), mask.size());
    const std::string_view pattern = mask.substr(0, end);
    if (pattern.size() > 1 && pattern[0] == '*' && UpperCase(pattern.substr(1)) == upper_extension) return true;
    mask.remove_prefix(std::min(end + 1, mask.size()));
  }
  return false;
}

// The store's extent and cells, put back when a load fails: a failed load leaves the
// picture on show as it was.
class StoreSnapshot {
 public:
  StoreSnapshot() : width_(ImageWidth), height_(ImageHeight) { std::memcpy(cells_.get(), ImageBuf, sizeof ImageBuf); }
  void Restore() const {
    std::memcpy(ImageBuf, cells_.get(), sizeof ImageBuf);
    ImageWidth = width_;
    ImageHeight = height_;
  }

 private:
  std::unique_ptr<TColor[]> cells_ = std::make_unique<TColor[]>(std::size_t(kStoreSize) * kStoreSize);
  std::int32_t width_;
  std::int32_t height_;
};

// The size that a BMP file's headers give, or fallback when they cannot be read again.
PictureSize BmpSizeOr(const std::string& path, PictureSize fallback) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return fallback;
  try {
    std::vector<std::uint8_t> buffer;
    BmpInput input(file.fd(), std::uint64_t(st.st_size), buffer);
    const BmpHeader header = ParseBmpHeader(input);
    return header.empty ? fallback : PictureSize{header.width, header.height};
  } catch (...) {
    return fallback;
  }
}

// An ANI file's rows as the reader cuts them: 128 words each, an incomplete last row
// left out. The store takes the first 256 of them.
PictureSize AniSizeOr(const std::string& path, PictureSize fallback) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || fallback.width <= 0 ||
      fallback.height < kStoreSize) {
    return fallback;
  }
  const std::int64_t rows = std::int64_t(st.st_size) / (2 * fallback.width);
  return rows > fallback.height ? PictureSize{fallback.width, int(std::min<std::int64_t>(rows, INT32_MAX))} : fallback;
}

}  // namespace

const FileFormat* StoreLoadableFormatOfName(std::string_view path) {
  const std::string extension = UpperCase(ExtractFileExt(path));
  if (extension.empty()) return nullptr;
  for (const FileFormat& format : FileFormats()) {
    if ((format.through_store || LoadedAtFullSize(format)) && MaskHasExtension(format.mask, extension)) {
      return &format;
    }
  }
  return nullptr;
}

std::string MarkedPicturesMask() {
  std::string mask;
  for (const FileFormat& format : FileFormats()) {
    if (!(format.through_store || LoadedAtFullSize(format)) || format.recognise == nullptr) continue;
    if (!mask.empty()) mask += ";";
    mask += format.mask;
  }
  return mask;
}

bool LoadedAtFullSize(const FileFormat& format) {
  return !format.through_store && !format.named_only && format.read != nullptr && format.recognise != nullptr;
}

PictureSize LoadIntoStore(const FileFormat& format, const std::string& path) {
  if (LoadedAtFullSize(format)) {
    // Settings left as they are: transparent pixels over black.
    const SourcePicture source = format.read(path, FormatSettings{});
    const FullPicture& picture = source.picture;
    ImageHeight = std::min(picture.height, kBmpKeptSize);
    ImageWidth = std::min(picture.width, kBmpKeptSize);
    for (int x = 0; x < ImageWidth; ++x) {
      for (int y = 0; y < ImageHeight; ++y) ImageBuf[x][y] = picture.At(x, y);
    }
    return {picture.width, picture.height};
  }
  if (format.id == FormatId::Bmp) {
    LoadBMP(path);  // changes nothing when it fails
    return BmpSizeOr(path, {ImageWidth, ImageHeight});
  }
  // LoadANI assigns cells as it reads and may fail partway.
  const StoreSnapshot before;
  try {
    format.load(path);
  } catch (...) {
    before.Restore();
    throw;
  }
  return AniSizeOr(path, {ImageWidth, ImageHeight});
}

}  // namespace kelvane
