#pragma once
// PNG, JPEG, GIF and WebP files for the window's tests, made with the formats' own
// libraries (zlib for PNG, libjpeg, giflib, libwebp), not with the program's readers.

#include <cstdint>
#include <functional>

#include "test_support.h"

namespace kelvane::test {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

enum class PictureKind { Png, Jpeg, Gif, Webp };

// A file of width x height pixels of pixel(x, y), counted from the top-left corner. JPEG
// drops alpha; GIF keeps at most 255 colours and makes every pixel of alpha 0 the
// transparent one; PNG (RGBA, 8 bits) and WebP (lossless) keep every pixel exactly.
Bytes EncodePicture(PictureKind kind, int width, int height, const std::function<Rgba(int, int)>& pixel);

}  // namespace kelvane::test
