/*
 * Defines RGB565 conversion by the text route and caches it in tables that are built once and then
 * looked up per pixel.
 */
#include "rgb565.h"


#include "radix.h"

namespace kelvane {

TColor WordToColorByText(std::uint16_t word) {
  const std::string bits = IntToBase(word, 16, 2);
  const auto r5 = std::uint32_t(BaseToInt(bits.substr(0, 5), 2));
  const auto g6 = std::uint32_t(BaseToInt(bits.substr(5, 6), 2));
  const auto b5 = std::uint32_t(BaseToInt(bits.substr(11, 5), 2));
  // Each level becomes its byte with the low bits zero, so r5 31 gives 248 and g6 63 gives 252.
  const std::uint32_t red = (r5 * 256) / 32;
  const std::uint32_t green = (g6 * 256) / 64;
  const std::uint32_t blue = (b5 * 256) / 32;
  // Red is the colour's low byte, green the next one and blue the third.
  return red + green * 256 + blue * 65536;
}

std::uint16_t ColorToWordByText(TColor color) {
  // This is the same as dropping the low 3, 2 and 3 bits. Red 200 gives r5 25.
  const std::uint32_t r5 = (RedOf(color) * 32u) / 256;
  const std::uint32_t g6 = (GreenOf(color) * 64u) / 256;
  const std::uint32_t b5 = (BlueOf(color) * 32u) / 256;
  const std::string bits = IntToBase(r5, 5, 2) + IntToBase(g6, 6, 2) + IntToBase(b5, 5, 2);
  return std::uint16_t(BaseToInt(bits, 2));
}

std::unique_ptr<Rgb565Tables> BuildRgb565Tables() {
  auto t = std::make_unique<Rgb565Tables>();
  for (std::uint32_t v = 0; v < 64; ++v) {
    // Each level sits alone in its own digit group with the other groups zero, so each entry holds
    // one channel and ColorOf can OR three entries.
    if (v < 32) t->red_of_level[v] = WordToColorByText(std::uint16_t(v << 11));
    t->green_of_level[v] = WordToColorByText(std::uint16_t(v << 5));
    if (v < 32) t->blue_of_level[v] = WordToColorByText(std::uint16_t(v));
  }
  for (std::uint32_t v = 0; v < 256; ++v) {
    // Each byte is converted with the other two channels at zero, so its part has only its own
    // bits set, which lets WordOf OR the three parts.
    t->red_part[v] = ColorToWordByText(RGB(std::uint8_t(v), 0, 0));
    t->green_part[v] = ColorToWordByText(RGB(0, std::uint8_t(v), 0));
    t->blue_part[v] = ColorToWordByText(RGB(0, 0, std::uint8_t(v)));
  }
  return t;
}

const Rgb565Tables& Rgb565() {
  // A function-local static is built on the first call only, and its initialisation is
  // thread-safe.
  static const std::unique_ptr<Rgb565Tables> tables = BuildRgb565Tables();
  return *tables;
}

}  // namespace kelvane
