#include "existing_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "bin_file.h"
#include "c_header.h"
#include "c_sheet.h"
#include "c_source.h"
#include "file_descriptor.h"
#include "file_names.h"
#include "panel_c_array.h"
#include "picture_formats.h"
#include "png_writer.h"

namespace kelvane {

namespace {

// Enough of a file for its format, the mark of a PNG file written here (which comes
// right after its header) and a header's first line.
constexpr std::size_t kHeadBytes = 4096;

// The name a message gives a format's pictures.
std::string PictureName(const FileFormat& format) {
  if (format.id == FormatId::Webp) return "WebP";
  return UpperCase(std::string(format.name));
}

}  // namespace

std::string KeptFileKind(const std::string& path, bool lvgl_bin) {
  std::array<std::uint8_t, kHeadBytes> buffer{};
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.ok()) return "a file Kelvane cannot read";
  const Transfer read = ReadAll(file.fd(), buffer);
  if (read.error != 0) return "a file Kelvane cannot read";
  const std::size_t got = read.bytes;
  const std::span<const std::uint8_t> head = std::span(buffer).first(got);

  if (const FileFormat* format = FormatOfHead(head.first(std::min(got, kRecogniseBytes)))) {
    if (format->id == FormatId::Png && IsKelvanePng(head)) return "";
    if (format->id == FormatId::Png) return "a PNG picture that Kelvane did not write";
    return "a " + PictureName(*format) + " picture";
  }
  if (UpperCase(ExtractFileExt(path)) == ".H" && got > 0) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    const std::string_view first_line = text.substr(0, text.find('\n'));
    if (!IsCHeaderFirstLine(first_line) && !panel::IsPanelHeaderFirstLine(first_line) &&
        !IsCSheetFirstLine(first_line)) {
      return "a header that Kelvane did not write";
    }
  }
  // An LVGL image's C source as a header is: kept unless Kelvane wrote it.
  if (UpperCase(ExtractFileExt(path)) == ".C" && got > 0) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (!lvgl::IsCSourceFirstLine(text.substr(0, text.find('\n')))) return "a C source that Kelvane did not write";
  }
  // Files named ".bin" are firmware images, data and LVGL images alike, and a binary
  // image carries no mark of who wrote it: an LVGL image replaces only an LVGL image.
  if (lvgl_bin && UpperCase(ExtractFileExt(path)) == ".BIN" && got > 0 && !lvgl::IsBinFileHeader(head)) {
    return "a .bin file that is no LVGL image";
  }
  return "";
}

}  // namespace kelvane
