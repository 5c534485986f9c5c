#pragma once
// Picture files for the command tests, built byte by byte.

#include <cstdint>

#include "color.h"
#include "test_support.h"

namespace kelvane::test {

// The colour of pixel (x, y) in every fixture picture: a gradient that differs between
// neighbours in every channel, seeded so that two fixtures of one size differ too.
TColor FixtureColor(int x, int y, int seed);

// An uncompressed 24-bit bottom-up BMP of width x height pixels of FixtureColor.
Bytes Bmp24(int width, int height, int seed);

// An ANI picture file of rows x 128 pixel words, each word distinct within a row.
Bytes AniRows(int rows, int seed);

}  // namespace kelvane::test
