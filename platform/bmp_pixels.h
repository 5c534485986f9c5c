#pragma once
// Decoding a BMP file's pixel data into colour values, once its headers are checked.

#include <span>

#include "bmp_header.h"
#include "color.h"

namespace kelvane {

// Fills pixels (width x height, top row first, all black on entry) from the pixel data.
// Pixels that cut-short data does not reach stay black. Throws InvalidGraphic for
// run-length data that would write outside the picture.
void DecodeBmpPixels(const BmpHeader& header, std::span<TColor> pixels);

}  // namespace kelvane
