// libFuzzer entry point: any text read as a C header or an LVGL C source of Kelvane's
// gives arrays no larger than itself, or is refused; the bytes then decode as a raw file
// of the format the first byte picks, or are refused.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "c_array_reader.h"
#include "lvgl_error.h"
#include "panel_formats.h"
#include "panel_unpacking.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  if (size < 2) return 0;
  const auto& formats = panel::AllPanelFormats();
  panel::PanelSettings settings;
  settings.format = formats[data[0] % formats.size()].format;
  settings.layout = panel::MonoLayout(data[0] / 16 % 3);
  const int width = 1 + data[1] % 64;
  try {
    const std::vector<panel::CArrayBytes> arrays =
        panel::ReadCArrays(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    std::vector<std::uint8_t> raw;
    for (const panel::CArrayBytes& array : arrays) raw.insert(raw.end(), array.bytes.begin(), array.bytes.end());
    if (raw.size() > size) __builtin_trap();  // never more bytes than the text
    const std::optional<std::uint64_t> height = panel::RawHeight(settings, width, raw.size());
    if (height && *height > 0 && *height <= 4096) panel::UnpackRaw(raw, settings, false, width, int(*height));
  } catch (const lvgl::LvglError&) {
  }
  return 0;
}
