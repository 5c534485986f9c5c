#include "store_loading.h"

#include <algorithm>

#include "file_names.h"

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

}  // namespace kelvane
