#pragma once
// Conversion between RGB565 pixel words and colour values.
//
// The conversion is defined by a text route: the word is written as 16 binary digits
// and cut into the red (5), green (6) and blue (5) digit groups, and back. The bytes
// are level * 8, level * 4 and level * 8 without copying the high bits down, so the
// word 0xFFFF reads as (248, 252, 248). The tables below are filled once through that
// route and are what the codec uses per pixel.

#include <array>
#include <cstdint>
#include <memory>

#include "color.h"

namespace kelvane {

// The defining route, one pixel at a time (slow: for building the tables and for tests).
TColor WordToColorByText(std::uint16_t word);
std::uint16_t ColorToWordByText(TColor color);

struct Rgb565Tables {
  // The three digit groups of the text never overlap, so a word's colour is the OR of
  // its three levels' colours and a colour's word the OR of its three bytes' parts.
  // Small tables stay in the nearest cache, whatever order the pixels come in.
  std::array<TColor, 32> red_of_level;
  std::array<TColor, 64> green_of_level;
  std::array<TColor, 32> blue_of_level;
  std::array<std::uint16_t, 256> red_part;
  std::array<std::uint16_t, 256> green_part;
  std::array<std::uint16_t, 256> blue_part;

  TColor ColorOf(std::uint16_t word) const {
    return red_of_level[word >> 11] | green_of_level[(word >> 5) & 0x3F] | blue_of_level[word & 0x1F];
  }
  std::uint16_t WordOf(TColor c) const {
    return std::uint16_t(red_part[RedOf(c)] | green_part[GreenOf(c)] | blue_part[BlueOf(c)]);
  }
};

// Fills the tables through the text route.
std::unique_ptr<Rgb565Tables> BuildRgb565Tables();

// The tables, built on first use.
const Rgb565Tables& Rgb565();

}  // namespace kelvane
