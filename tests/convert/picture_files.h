#pragma once
// Picture files built byte by byte for the converter's tests, independent of the
// program's own codecs.

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace kelvane::test {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows from the top, each from the left
};

// A picture whose every pixel differs from its neighbours in each channel.
Picture Gradient(int width, int height);

// An uncompressed 24-bit BMP: 14-byte file header, 40-byte info header, rows bottom
// first, each padded to 4 bytes. With zero resolution and no colour table this is also
// exactly what the program writes.
Bytes Bmp24(const Picture& picture);

// The RGB565 words of a picture, rows from the top; each channel's low bits dropped.
std::vector<std::uint16_t> WordsOf(const Picture& picture);

// The picture an ANI file of whole 128-word rows reads as: levels shifted up, low bits 0.
Picture PictureOfWords(const std::vector<std::uint16_t>& words);

// The picture with each channel's low bits cleared: what its RGB565 words read back as.
Picture Truncated(const Picture& picture);

// Builds, with `cc FLAGS`, a C program in dir that includes the header NAME.h written
// there (or header, when given) and prints the bytes of its array NAME, checking that the
// array holds NAME_WIDTH x NAME_HEIGHT words; runs it and returns what it printed. Throws
// std::runtime_error with the compiler's log when it does not build, or when it fails.
std::vector<std::uint8_t> CompiledArrayBytes(const std::string& dir, const std::string& name, const std::string& flags,
                                             const std::string& header = "");

// The same for any header HEADER.h in dir, built with compiler (its command and flags:
// "c++ -x c++ -std=c++17 -Werror"): prints the bytes of each of arrays in turn, checking
// first that the first one's size is first_size, a C expression.
std::vector<std::uint8_t> CompiledArraysBytes(const std::string& dir, const std::string& header,
                                              const std::vector<std::string>& arrays, const std::string& first_size,
                                              const std::string& compiler);

}  // namespace kelvane::test
