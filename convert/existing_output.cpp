#include "existing_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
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

constexpr std::string_view kBinKind = "a .bin file that is no LVGL image";

// What a file of that name is by its extension (any case), when its content is kept
// unless Kelvane wrote it: "a header", "a C source", "a C++ source", kBinKind; "" for
// other names.
std::string NamedKind(const std::string& name) {
  const std::string ext = UpperCase(ExtractFileExt(name));
  if (ext == ".H" || ext == ".HPP" || ext == ".HH" || ext == ".HXX") return "a header";
  if (ext == ".C") return "a C source";
  if (ext == ".CC" || ext == ".CPP" || ext == ".CXX") return "a C++ source";
  if (ext == ".BIN") return std::string(kBinKind);
  return "";
}

// True when line, a file's first line, is the first line of a file Kelvane writes: a C
// header of any target, a header of several pictures, an LVGL image's C source. Any of
// them may be written under any of the names above (-o).
bool IsKelvaneFirstLine(std::string_view line) {
  return IsCHeaderFirstLine(line) || panel::IsPanelHeaderFirstLine(line) || IsCSheetFirstLine(line) ||
         lvgl::IsCSourceFirstLine(line);
}

}  // namespace

std::string KeptFileKind(const std::string& path) {
  std::array<std::uint8_t, kHeadBytes> buffer{};
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.ok()) return "a file Kelvane cannot read";
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return "a file Kelvane cannot read";
  const Transfer read = ReadAll(file.fd(), buffer);
  if (read.error != 0) return "a file Kelvane cannot read";
  const std::size_t got = read.bytes;
  const std::span<const std::uint8_t> head = std::span(buffer).first(got);

  if (const FileFormat* format = FormatOfHead(head.first(std::min(got, kRecogniseBytes)))) {
    if (format->id == FormatId::Png && IsKelvanePng(head)) return "";
    if (format->id == FormatId::Png) return "a PNG picture that Kelvane did not write";
    return "a " + PictureName(*format) + " picture";
  }
  // An empty file holds nothing to lose.
  if (got == 0) return "";
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  const auto kept_as = [&](const std::string& name) -> std::string {
    const std::string kind = NamedKind(name);
    if (kind.empty()) return "";
    // Files named ".bin" are firmware images, data and LVGL images alike, and a binary
    // image carries no mark of who wrote it: only an LVGL image, whole, is Kelvane's.
    if (kind == kBinKind) return lvgl::IsBinFile(head, std::uint64_t(st.st_size)) ? "" : kind;
    return IsKelvaneFirstLine(text.substr(0, text.find('\n'))) ? "" : kind + " that Kelvane did not write";
  };
  // The name given says what the file is, and so does the name of the file that a link
  // there leads to: a link "logo.h" to "notes.txt" is as much someone's header as a link
  // "logo.h" to "real.hpp".
  if (std::string kind = kept_as(path); !kind.empty()) return kind;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  const std::string target = real;
  std::free(real);
  return ExtractFileName(target) == ExtractFileName(path) ? "" : kept_as(target);
}

}  // namespace kelvane
