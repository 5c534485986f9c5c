#pragma once
// Run-length encoded pixel data (8-bit and 4-bit forms), rows stored bottom to top.

#include "bmp_header.h"
#include "bmp_input.h"
#include "bmp_pixels.h"

namespace kelvane {

// Decodes from input's position into the window of sink. Stops at the end-of-bitmap code
// or where the data ends, and returns true when it ended short of the end-of-bitmap code
// before the top row was done. Throws InvalidGraphic when a run would write above the
// picture.
bool DecodeBmpRle(const BmpHeader& header, BmpInput& input, BmpRowSink& sink, BmpRowSink::Window window);

}  // namespace kelvane
