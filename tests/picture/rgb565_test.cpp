/*
 * Checks the text route and the tables from Rgb565() against shift-and-mask arithmetic written
 * here, over all 65,536 words and all 256 values of each channel byte, then pins a few known
 * colours. A read moves each field to the top of its byte, and a write drops each byte's low bits.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "rgb565.h"

namespace kelvane {
namespace {

// Each field lands at the top of an 8-bit byte with zero low bits. Word 0xFFFF gives red 31<<3 =
// 248, green 63<<2 = 252 and blue 248, so a read never gives 255.
TColor WordToColorByBits(std::uint16_t w) {
  return RGB(std::uint8_t((w >> 11) << 3), std::uint8_t(((w >> 5) & 0x3F) << 2), std::uint8_t((w & 0x1F) << 3));
}

// Truncates and never rounds. For (100, 150, 200): red 100>>3 = 12, green 150>>2 = 37 and blue
// 200>>3 = 25 give 0x6000 | 0x4A0 | 0x19 = 0x64B9, the ColourTable case.
std::uint16_t ColorToWordByBits(TColor c) {
  return std::uint16_t(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3));
}

TEST(Rgb565Test, TextRouteAndTablesMatchBitArithmeticForEveryWord) {
  const Rgb565Tables& t = Rgb565();
  for (std::uint32_t w = 0; w < 65536; ++w) {
    const auto word = std::uint16_t(w);
    const TColor expected = WordToColorByBits(word);
    ASSERT_EQ(WordToColorByText(word), expected) << w;
    ASSERT_EQ(t.ColorOf(word), expected) << w;
    // Every word survives a read followed by a write.
    ASSERT_EQ(t.WordOf(t.ColorOf(word)), word) << w;
  }
}

TEST(Rgb565Test, TextRouteAndTablesMatchBitArithmeticForEveryChannelValue) {
  const Rgb565Tables& t = Rgb565();
  for (std::uint32_t v = 0; v < 256; ++v) {
    const auto b = std::uint8_t(v);
    for (const TColor c : {RGB(b, 0, 0), RGB(0, b, 0), RGB(0, 0, b), RGB(b, b, b), RGB(b, std::uint8_t(255 - b), std::uint8_t(b * 7))}) {
      ASSERT_EQ(ColorToWordByText(c), ColorToWordByBits(c)) << std::hex << c;
      ASSERT_EQ(t.WordOf(c), ColorToWordByBits(c)) << std::hex << c;
      ASSERT_EQ(t.WordOf(c | 0xAB000000u), ColorToWordByBits(c)) << "bits 24-31 are ignored";
    }
  }
}

struct ColourCase {
  TColor colour;
  std::uint16_t word;
  TColor read_back;
};

// A colour whose bytes have no bits below the kept ones reads back unchanged, as (128, 128, 128)
// does. (7, 3, 7) falls to word 0 because each channel is below one step.
TEST(Rgb565Test, ColourTable) {
  const ColourCase cases[] = {
      {RGB(255, 255, 255), 0xFFFF, RGB(248, 252, 248)},
      {RGB(255, 0, 0), 0xF800, RGB(248, 0, 0)},
      {RGB(0, 255, 0), 0x07E0, RGB(0, 252, 0)},
      {RGB(0, 0, 255), 0x001F, RGB(0, 0, 248)},
      {RGB(128, 128, 128), 0x8410, RGB(128, 128, 128)},
      {RGB(100, 150, 200), 0x64B9, RGB(96, 148, 200)},
      {RGB(7, 3, 7), 0x0000, RGB(0, 0, 0)},
  };
  const Rgb565Tables& t = Rgb565();
  for (const auto& c : cases) {
    EXPECT_EQ(t.WordOf(c.colour), c.word) << std::hex << c.colour;
    EXPECT_EQ(t.ColorOf(c.word), c.read_back) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace kelvane
