// libFuzzer entry point: any bytes given to the bitmap's BMP reader either load or fail
// with one of the program's own errors.
#include <cstddef>
#include <cstdint>

#include "bitmap.h"
#include "errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvane::Bitmap bitmap;
  try {
    bitmap.LoadFromBytes({data, size});
  } catch (const kelvane::Error&) {
  }
  return 0;
}
