// libFuzzer entry point: any bytes read as a raw file (--from raw) in any colour format,
// layout and byte order, at any width, decode or are refused, reading only what the file
// holds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "lvgl_error.h"
#include "panel_formats.h"
#include "panel_unpacking.h"
#include "picture_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  if (size < 3) return 0;
  // The first byte picks the format and its settings, the next two the width.
  const auto& formats = panel::AllPanelFormats();
  panel::PanelSettings settings;
  settings.format = formats[data[0] % formats.size()].format;
  settings.layout = panel::MonoLayout(data[0] / 16 % 3);
  settings.invert = (data[0] & 0x80) != 0;
  const bool big_endian = (data[0] & 0x40) != 0;
  const int width = 1 + (data[1] | data[2] << 8) % 512;
  const std::span<const std::uint8_t> file(data + 3, size - 3);
  const std::optional<std::uint64_t> height = panel::RawHeight(settings, width, file.size());
  if (!height || *height == 0 || *height > std::uint64_t(kMaxPictureSide)) return 0;
  try {
    panel::UnpackRaw(file, settings, big_endian, width, int(*height));
  } catch (const lvgl::LvglError&) {
  }
  return 0;
}
