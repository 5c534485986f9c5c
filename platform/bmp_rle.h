#pragma once
// Run-length encoded pixel data (8-bit and 4-bit forms), rows stored bottom to top.

#include <span>

#include "bmp_header.h"
#include "color.h"

namespace kelvane {

// Decodes into pixels (top row first, black on entry). Stops at the end-of-bitmap code
// or where the data ends; throws InvalidGraphic when a run would write outside the
// picture.
void DecodeBmpRle(const BmpHeader& header, std::span<TColor> pixels);

}  // namespace kelvane
