#pragma once
// The RGB565 colour rules as bit arithmetic, one pixel and a row at a time, for the
// converter's streaming path. They give the same numbers as the text route in
// rgb565.h for every word and every colour (the tests run both over all inputs); the
// row forms are plain loops without branches that the compiler turns into vector code.

#include <cstddef>
#include <cstdint>
#include <span>

#include "color.h"

namespace kelvane {

// Red = R5 * 8, green = G6 * 4, blue = B5 * 8: the low bits stay zero, so 0xFFFF reads
// as (248, 252, 248), as the text route reads it.
constexpr TColor ColorOfWord(std::uint16_t word) {
  const TColor w = word;
  return ((w >> 8) & 0xF8u) | ((w << 5) & 0xFC00u) | ((w << 19) & 0xF80000u);
}

// R5 = red div 8, G6 = green div 4, B5 = blue div 8; bits 24-31 are ignored.
constexpr std::uint16_t WordOfColor(TColor c) {
  return std::uint16_t(((c & 0xF8u) << 8) | ((c >> 5) & 0x7E0u) | ((c >> 19) & 0x1Fu));
}

// Each converts as many pixels as its input holds; the output must hold at least as
// many (3 bytes a pixel for BGR). Input and output must not overlap.

// A row of colour values to words.
void ColorsToWords(std::span<const TColor> colors, std::span<std::uint16_t> words);
// A row of words to colour values.
void WordsToColors(std::span<const std::uint16_t> words, std::span<TColor> colors);
// A row of words to blue, green, red bytes, as a 24-bit BMP row holds its pixels.
void WordsToBgr(std::span<const std::uint16_t> words, std::span<std::uint8_t> bgr);
// A 24-bit BMP row (blue, green, red bytes) to words.
void BgrToWords(std::span<const std::uint8_t> bgr, std::span<std::uint16_t> words);

// Swaps the two bytes of every word in place: between the little-endian words that
// ANI and raw little-endian files hold and big-endian ones.
void SwapWordBytes(std::span<std::uint16_t> words);

}  // namespace kelvane
