#include "picture_files.h"

namespace kelvane::test {

namespace {

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

Picture Gradient(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back({std::uint8_t(x * 7 + y), std::uint8_t(y * 11 + x * 3), std::uint8_t(255 - x * 5 - y * 2)});
    }
  }
  return p;
}

Bytes Bmp24(const Picture& p) {
  const std::uint32_t row_bytes = (std::uint32_t(p.width) * 3 + 3) / 4 * 4;
  const std::uint32_t image_bytes = row_bytes * std::uint32_t(p.height);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + image_bytes);  // file size
  Put32(b, 0);                 // two reserved words
  Put32(b, 54);                // offset of the pixel data
  Put32(b, 40);                // info header size
  Put32(b, std::uint32_t(p.width));
  Put32(b, std::uint32_t(p.height));  // positive: bottom row first
  Put16(b, 1);                        // planes
  Put16(b, 24);                       // bits per pixel
  Put32(b, 0);                        // compression: none
  Put32(b, image_bytes);
  Put32(b, 0);  // horizontal resolution
  Put32(b, 0);  // vertical resolution
  Put32(b, 0);  // colours used
  Put32(b, 0);  // colours important
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const Rgb& c = p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)];
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
    }
    for (std::uint32_t pad = std::uint32_t(p.width) * 3; pad < row_bytes; ++pad) b.push_back(0);
  }
  return b;
}

std::vector<std::uint16_t> WordsOf(const Picture& p) {
  std::vector<std::uint16_t> words;
  for (const Rgb& c : p.pixels) words.push_back(std::uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)));
  return words;
}

Bytes Ani(const std::vector<std::uint16_t>& words) {
  Bytes b;
  for (std::uint16_t w : words) Put16(b, w);
  return b;
}

Picture PictureOfWords(const std::vector<std::uint16_t>& words) {
  Picture p{128, int(words.size() / 128), {}};
  for (std::size_t i = 0; i < std::size_t(p.width) * std::size_t(p.height); ++i) {
    const std::uint16_t w = words[i];
    p.pixels.push_back({std::uint8_t((w >> 11) << 3), std::uint8_t(((w >> 5) & 63) << 2), std::uint8_t((w & 31) << 3)});
  }
  return p;
}

Picture Truncated(const Picture& picture) {
  Picture p = picture;
  for (Rgb& c : p.pixels) c = {std::uint8_t(c.r & 0xF8), std::uint8_t(c.g & 0xFC), std::uint8_t(c.b & 0xF8)};
  return p;
}

Bytes Raw(const std::vector<std::uint16_t>& words, bool big) {
  Bytes b;
  for (const std::uint16_t w : words) {
    b.push_back(std::uint8_t(big ? w >> 8 : w));
    b.push_back(std::uint8_t(big ? w : w >> 8));
  }
  return b;
}

}  // namespace kelvane::test
