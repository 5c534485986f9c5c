/*
 * Builds the pictures the LVGL tests start from: a PNG decoded by libspng into 8-bit RGBA with its
 * transparency turned into alpha, failures reported through gtest, or pixels computed from their
 * coordinates.
 */
#include "lvgl_fixtures.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>

#include "test_support.h"

namespace kelvane::test {

RgbaPicture ReadPngRgba(const std::string& path) {
  const Bytes file = ReadBytes(path);
  RgbaPicture picture;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_ihdr ihdr{};
  std::size_t size = 0;
  // Any failing step frees the context and returns an empty picture, so the test fails without
  // decoding.
  if (spng_set_png_buffer(ctx, file.data(), file.size()) != 0 || spng_get_ihdr(ctx, &ihdr) != 0 ||
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0) {
    spng_ctx_free(ctx);
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  picture.width = int(ihdr.width);
  picture.height = int(ihdr.height);
  // size counts bytes of RGBA8 output, four per pixel.
  picture.pixels.resize(size / 4);
  const int failed = spng_decode_image(ctx, picture.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  spng_ctx_free(ctx);
  EXPECT_EQ(failed, 0) << path;
  return picture;
}

RgbaPicture Gradient(int width, int height) {
  RgbaPicture picture{width, height, {}};
  // A single row or column: no division by zero.
  const int last_x = std::max(width - 1, 1);
  const int last_y = std::max(height - 1, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For 3 x 2, last_x is 2 and last_y 1, so pixel (2, 1) gets red 255 and alpha 3 * 255 / 3 =
      // 255.
      picture.pixels.push_back(Rgba8{std::uint8_t(x * 255 / last_x), std::uint8_t(y * 255 / last_y),
                                     std::uint8_t((x * 7 + y * 13) & 0xFF), std::uint8_t((x + y) * 255 / (last_x + last_y))});
    }
  }
  return picture;
}

RgbaPicture PictureOf(int width, int height, std::vector<Rgba8> pixels) {
  return RgbaPicture{width, height, std::move(pixels)};
}

}  // namespace kelvane::test
