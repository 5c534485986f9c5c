// libFuzzer entry point: any bytes given to the camera orientation reader give one of
// the eight orientations, without reading outside them or throwing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camera_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int value = int(kelvane::ReadCameraOrientation(std::span<const std::uint8_t>(data, size)));
  if (value < 1 || value > 8) std::abort();
  return 0;
}
