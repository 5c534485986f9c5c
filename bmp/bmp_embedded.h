#pragma once
// BMP files whose pixel data is a whole JPEG or PNG file (compression 4 and 5, as
// printers' drivers and some editors write them). The bitmap library holds no JPEG or
// PNG decoder of its own: a program that reads those formats lends its readers here,
// and without them such files are refused as not supported.

#include <cstdint>
#include <span>
#include <vector>

#include "bmp_header.h"
#include "color.h"

namespace kelvane {

// A picture decoded from the JPEG or PNG file inside a BMP file, rows from the top.
struct BmpEmbeddedPicture {
  int width = 0;
  int height = 0;
  std::vector<TColor> pixels;
};

// Decodes bytes, a whole file in the format that compression names (kJpeg or kPng),
// with transparent pixels laid over background. It takes no memory for a picture beyond
// the bitmap's limits. Throws InvalidGraphic, whose reason says what is wrong.
using BmpEmbeddedDecoder = BmpEmbeddedPicture (*)(BmpCompression compression, std::span<const std::uint8_t> bytes,
                                                  TColor background);

// Lends the decoder to every BMP reader of the process. Called once, before any file
// is read.
void SetBmpEmbeddedDecoder(BmpEmbeddedDecoder decoder);
// The decoder lent, or nullptr.
BmpEmbeddedDecoder EmbeddedDecoder();

}  // namespace kelvane
