#include "rgb565_rows.h"

#include <cassert>

namespace kelvane {

namespace {

// Each row loop runs over blocks of a fixed number of pixels, then the rest one by
// one: a trip count that is a multiple of the vector width is what GCC's -O2 cost model
// asks for before it vectorises. The arrays come in as restrict parameters, which
// spares it run-time overlap checks (restrict locals or helpers make it give up).
constexpr std::size_t kBlock = 16;

// The BGR rows move three bytes a pixel; vector code for them needs byte shuffles,
// which x86-64's baseline (SSE2) lacks. There each is built twice more, for SSSE3 and
// AVX2, and the loader picks the build the processor can run.
#if defined(__x86_64__) && defined(__GNUC__)
#define KELVANE_SHUFFLE_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define KELVANE_SHUFFLE_CLONES
#endif

void ColorsToWordsRow(const TColor* __restrict in, std::uint16_t* __restrict out, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = WordOfColor(in[i + k]);
  }
  for (; i < n; ++i) out[i] = WordOfColor(in[i]);
}

void WordsToColorsRow(const std::uint16_t* __restrict in, TColor* __restrict out, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = ColorOfWord(in[i + k]);
  }
  for (; i < n; ++i) out[i] = ColorOfWord(in[i]);
}

KELVANE_SHUFFLE_CLONES void WordsToBgrRow(const std::uint16_t* __restrict in, std::uint8_t* __restrict out,
                                          std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) {
      const unsigned w = in[i + k];
      out[3 * (i + k)] = std::uint8_t(w << 3);
      out[3 * (i + k) + 1] = std::uint8_t((w >> 3) & 0xFCu);
      out[3 * (i + k) + 2] = std::uint8_t((w >> 8) & 0xF8u);
    }
  }
  for (; i < n; ++i) {
    const unsigned w = in[i];
    out[3 * i] = std::uint8_t(w << 3);
    out[3 * i + 1] = std::uint8_t((w >> 3) & 0xFCu);
    out[3 * i + 2] = std::uint8_t((w >> 8) & 0xF8u);
  }
}

KELVANE_SHUFFLE_CLONES void BgrToWordsRow(const std::uint8_t* __restrict in, std::uint16_t* __restrict out,
                                          std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) {
      const std::size_t p = 3 * (i + k);
      out[i + k] = std::uint16_t(((in[p + 2] & 0xF8u) << 8) | ((in[p + 1] & 0xFCu) << 3) | (in[p] >> 3));
    }
  }
  for (; i < n; ++i) {
    const std::size_t p = 3 * i;
    out[i] = std::uint16_t(((in[p + 2] & 0xF8u) << 8) | ((in[p + 1] & 0xFCu) << 3) | (in[p] >> 3));
  }
}

void SwapWordBytesRow(std::uint16_t* __restrict w, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) w[i + k] = std::uint16_t((w[i + k] << 8) | (w[i + k] >> 8));
  }
  for (; i < n; ++i) w[i] = std::uint16_t((w[i] << 8) | (w[i] >> 8));
}

}  // namespace

void ColorsToWords(std::span<const TColor> colors, std::span<std::uint16_t> words) {
  assert(words.size() >= colors.size());
  ColorsToWordsRow(colors.data(), words.data(), colors.size());
}

void WordsToColors(std::span<const std::uint16_t> words, std::span<TColor> colors) {
  assert(colors.size() >= words.size());
  WordsToColorsRow(words.data(), colors.data(), words.size());
}

void WordsToBgr(std::span<const std::uint16_t> words, std::span<std::uint8_t> bgr) {
  assert(bgr.size() / 3 >= words.size());
  WordsToBgrRow(words.data(), bgr.data(), words.size());
}

void BgrToWords(std::span<const std::uint8_t> bgr, std::span<std::uint16_t> words) {
  assert(words.size() >= bgr.size() / 3);
  BgrToWordsRow(bgr.data(), words.data(), bgr.size() / 3);
}

void SwapWordBytes(std::span<std::uint16_t> words) { SwapWordBytesRow(words.data(), words.size()); }

}  // namespace kelvane
