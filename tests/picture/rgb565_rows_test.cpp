#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "rgb565.h"
#include "rgb565_rows.h"

namespace kelvane {
namespace {

std::vector<std::uint16_t> EveryWord() {
  std::vector<std::uint16_t> words(65536);
  for (std::uint32_t w = 0; w < words.size(); ++w) words[w] = std::uint16_t(w);
  return words;
}

TEST(Rgb565RowsTest, EveryWordReadsAsTheTextRouteReadsIt) {
  const std::vector<std::uint16_t> words = EveryWord();
  std::vector<TColor> colors(words.size());
  std::vector<std::uint8_t> bgr(3 * words.size());
  WordsToColors(words, colors);
  WordsToBgr(words, bgr);
  for (std::uint32_t w = 0; w < words.size(); ++w) {
    const TColor expected = WordToColorByText(std::uint16_t(w));
    ASSERT_EQ(ColorOfWord(std::uint16_t(w)), expected) << w;
    ASSERT_EQ(colors[w], expected) << w;
    ASSERT_EQ(bgr[3 * w], BlueOf(expected)) << w;
    ASSERT_EQ(bgr[3 * w + 1], GreenOf(expected)) << w;
    ASSERT_EQ(bgr[3 * w + 2], RedOf(expected)) << w;
  }
}

// The text route forms R5 from the red byte alone, G6 from green and B5 from blue, and
// puts their digits side by side, so its word for (r, g, b) is the OR of its words for
// (r, 0, 0), (0, g, 0) and (0, 0, b). Those 768 words come from the text route itself;
// running it on all 2^24 colours would take seconds. The next test checks the
// decomposition on the text route directly.
struct TextParts {
  std::array<std::uint16_t, 256> red, green, blue;
};

TextParts PartsByText() {
  TextParts p{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    const auto b = std::uint8_t(v);
    p.red[v] = ColorToWordByText(RGB(b, 0, 0));
    p.green[v] = ColorToWordByText(RGB(0, b, 0));
    p.blue[v] = ColorToWordByText(RGB(0, 0, b));
  }
  return p;
}

TEST(Rgb565RowsTest, TheTextRouteTakesEachByteOnItsOwn) {
  const TextParts p = PartsByText();
  // Every 15th value of each byte (0, 15, ..., 255) in every combination, and values
  // on both sides of every level boundary of one channel with the others fixed.
  for (std::uint32_t r = 0; r < 256; r += 15) {
    for (std::uint32_t g = 0; g < 256; g += 15) {
      for (std::uint32_t b = 0; b < 256; b += 15) {
        const TColor c = RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
        ASSERT_EQ(ColorToWordByText(c), p.red[r] | p.green[g] | p.blue[b]) << std::hex << c;
      }
    }
  }
  for (std::uint32_t v = 0; v < 256; ++v) {
    const TColor c = RGB(std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 37));
    ASSERT_EQ(ColorToWordByText(c), p.red[v] | p.green[255 - v] | p.blue[(v * 37) & 255]) << std::hex << c;
  }
}

TEST(Rgb565RowsTest, EveryColourGivesTheTextRoutesWord) {
  const TextParts p = PartsByText();
  // One row per blue value: 65,536 colours, every red and green.
  std::vector<TColor> colors(65536);
  std::vector<std::uint8_t> bgr(3 * colors.size());
  std::vector<std::uint16_t> from_colors(colors.size());
  std::vector<std::uint16_t> from_bgr(colors.size());
  for (std::uint32_t b = 0; b < 256; ++b) {
    for (std::uint32_t i = 0; i < colors.size(); ++i) {
      // Bits 24-31 are set in half of the colours: they must be ignored.
      colors[i] = (i & 0xFFFF) | (b << 16) | ((i & 1) ? 0xA5000000u : 0u);
      bgr[3 * i] = std::uint8_t(b);
      bgr[3 * i + 1] = std::uint8_t(i >> 8);
      bgr[3 * i + 2] = std::uint8_t(i);
    }
    ColorsToWords(colors, from_colors);
    BgrToWords(bgr, from_bgr);
    for (std::uint32_t i = 0; i < colors.size(); ++i) {
      const std::uint16_t expected = p.red[i & 255] | p.green[i >> 8] | p.blue[b];
      if (from_colors[i] != expected || from_bgr[i] != expected || WordOfColor(colors[i]) != expected) {
        FAIL() << std::hex << "colour " << colors[i] << ": expected " << expected << ", row " << from_colors[i]
               << ", bgr row " << from_bgr[i] << ", pixel " << WordOfColor(colors[i]);
      }
    }
  }
}

// Rows of every length up to a few blocks, starting at odd places: the tail after the
// last whole block is converted too, and nothing past the row is touched.
TEST(Rgb565RowsTest, RowsOfAnyLengthAndStart) {
  constexpr std::size_t kMax = 70;
  constexpr std::uint8_t kGuard = 0xA7;
  for (std::size_t start = 0; start < 3; ++start) {
    for (std::size_t n = 0; n <= kMax; ++n) {
      std::vector<TColor> colors(start + n);
      std::vector<std::uint16_t> words(start + n);
      std::vector<std::uint8_t> bgr(3 * (start + n));
      for (std::size_t i = 0; i < start + n; ++i) {
        colors[i] = TColor(i * 2654435761u) & 0xFFFFFF;
        words[i] = std::uint16_t(i * 40503u + n);
        for (int k = 0; k < 3; ++k) bgr[3 * i + k] = std::uint8_t(i * 31 + k * 7 + n);
      }
      const std::span<const TColor> color_row = std::span(colors).subspan(start);
      const std::span<const std::uint16_t> word_row = std::span(words).subspan(start);
      const std::span<const std::uint8_t> bgr_row = std::span(bgr).subspan(3 * start);

      std::vector<std::uint16_t> out_words(n + 1, std::uint16_t(kGuard));
      ColorsToWords(color_row, out_words);
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(out_words[i], WordOfColor(color_row[i])) << n << " " << i;
      ASSERT_EQ(out_words[n], kGuard) << n;

      std::fill(out_words.begin(), out_words.end(), std::uint16_t(kGuard));
      BgrToWords(bgr_row, out_words);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(out_words[i], WordOfColor(RGB(bgr_row[3 * i + 2], bgr_row[3 * i + 1], bgr_row[3 * i])))
            << n << " " << i;
      }
      ASSERT_EQ(out_words[n], kGuard) << n;

      std::vector<TColor> out_colors(n + 1, kGuard);
      WordsToColors(word_row, out_colors);
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(out_colors[i], ColorOfWord(word_row[i])) << n << " " << i;
      ASSERT_EQ(out_colors[n], kGuard) << n;

      std::vector<std::uint8_t> out_bgr(3 * n + 1, kGuard);
      WordsToBgr(word_row, out_bgr);
      for (std::size_t i = 0; i < n; ++i) {
        const TColor c = ColorOfWord(word_row[i]);
        ASSERT_EQ(RGB(out_bgr[3 * i + 2], out_bgr[3 * i + 1], out_bgr[3 * i]), c) << n << " " << i;
      }
      ASSERT_EQ(out_bgr[3 * n], kGuard) << n;

      std::vector<std::uint16_t> swapped(word_row.begin(), word_row.end());
      swapped.push_back(kGuard);
      SwapWordBytes(std::span(swapped).first(n));
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(swapped[i], std::uint16_t((word_row[i] & 0xFF) << 8 | word_row[i] >> 8)) << n << " " << i;
      }
      ASSERT_EQ(swapped[n], kGuard) << n;
    }
  }
}

}  // namespace
}  // namespace kelvane
