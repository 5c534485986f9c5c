#pragma once
// The one loaded picture: 256 x 256 colour cells indexed [column][row], and the extent
// in use. Loading fills it; the preview and the writers read it.

#include <cstdint>

#include "color.h"

namespace kelvane {

constexpr int kStoreSize = 256;

// Files and bitmaps are row-major while the store is column-major: copies between them
// go in bands of this many rows, so that each column's cells of a band share one cache
// line (16 cells of 4 bytes).
constexpr int kStoreBandRows = 16;

extern TColor ImageBuf[kStoreSize][kStoreSize];
extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;

// Extent 0 x 0, every cell black.
void ClearImage();

}  // namespace kelvane
