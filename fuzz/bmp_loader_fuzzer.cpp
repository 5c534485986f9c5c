// libFuzzer entry point: any bytes given to the bitmap's BMP reader either load or fail
// with one of the program's own errors.
#include <cstddef>
#include <cstdint>

#include "bitmap.h"
#include "bmp_header.h"
#include "errors.h"

// Pictures above this many pixels are decoded like smaller ones, but filling their
// memory (up to 256 MB) takes a second each and would starve the search of runs.
constexpr std::int64_t kMaxFuzzedPixels = std::int64_t(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const kelvane::BmpHeader header = kelvane::ParseBmpHeader({data, size});
    if (std::int64_t(header.width) * header.height > kMaxFuzzedPixels) return 0;
    kelvane::Bitmap bitmap;
    bitmap.LoadFromBytes({data, size});
  } catch (const kelvane::Error&) {
  }
  return 0;
}
