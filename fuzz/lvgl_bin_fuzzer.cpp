// libFuzzer entry point: any bytes given to the reader of LVGL's binary images either
// decode or fail with its own error, memory bounded by its limits.
#include <cstddef>
#include <cstdint>

#include "bin_file.h"
#include "lvgl_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    kelvane::lvgl::DecodeBinFile({data, size});
  } catch (const kelvane::lvgl::LvglError&) {
  }
  return 0;
}
