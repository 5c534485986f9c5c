#include "picture_store.h"

namespace kelvane {

TColor ImageBuf[kStoreSize][kStoreSize];
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;

void ClearImage() {
  ImageWidth = 0;
  ImageHeight = 0;
  // Every one of the 256 x 256 cells is zeroed, not only the extent that was in use.
  for (auto& column : ImageBuf) {
    for (TColor& cell : column) cell = 0;
  }
}

}  // namespace kelvane
