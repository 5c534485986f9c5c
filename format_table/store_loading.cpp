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
  if (format.through_store || format.read == nullptr || format.rows == nullptr) return false;
  // The converter reads an LVGL binary image only when named for want of a mark that
  // tells it from other ".bin" files; the window goes by the extension, as it does for
  // every format, and such a file needs no setting from the user.
  return format.recognise != nullptr ? !format.named_only : format.named_only && !format.takes_width;
}

bool LoadedAfterAsking(std::string_view path) {
  const std::string extension = UpperCase(ExtractFileExt(path));
  if (extension.empty()) return false;
  for (const FileFormat& format : FileFormats()) {
    if (!format.through_store && format.named_only && format.takes_width && format.rows != nullptr &&
        MaskHasExtension(format.mask, extension)) {
      return true;
    }
  }
  return false;
}

const FileFormat* RawFileReader(const FormatSettings& settings) {
  const FileFormat& raw = FormatOf(FormatId::Raw);
  if (raw.rows != nullptr) return &raw;
  // Without a reader in the raw files' own row, RGB565 raw files are read as --from
  // rgb565 reads them, and no other colour format is.
  if (settings.panel.format == panel::PanelFormat::rgb565) return &FormatOf(FormatId::Rgb565);
  return nullptr;
}

}  // namespace kelvane
