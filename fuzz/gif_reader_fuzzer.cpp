// libFuzzer entry point: any bytes given to the GIF reader either decode or fail with one
// of the program's own errors; the library's failures never end the process.
#include <cstddef>
#include <cstdint>

#include "errors.h"
#include "gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    kelvane::DecodeGif({data, size}, "fuzz.gif", kelvane::RGB(0x12, 0x34, 0x56));
  } catch (const kelvane::Error&) {
  }
  return 0;
}
