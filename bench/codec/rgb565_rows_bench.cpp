// The RGB565 row conversions of the streaming path (bit arithmetic, vectorised)
// against the per-pixel table lookups the ANI codec uses, on a row of 320 pixels as a
// 320 x 240 display's picture has; and the firmware formats' whole-picture steps on
// such a picture.
//   cmake -S . -B build/plain -DKELVANE_BENCH=ON -DKELVANE_GUI=OFF
//   cmake --build build/plain --target rgb565_rows_bench
//   build/plain/bench/codec/rgb565_rows_bench
// Items per second are pixels per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "c_header.h"
#include "dither.h"
#include "raw_rgb565.h"
#include "rgb565.h"
#include "rgb565_rows.h"

namespace kelvane {
namespace {

// Width of one row of a 320 x 240 display's picture. RowLoop reports items as iterations times
// kRow, so each row benchmark must convert exactly kRow pixels for pixels per second to be right.
constexpr std::size_t kRow = 320;

// The same colours on every run; the mask keeps only the low 24 bits, so no value has bits above
// 0xFFFFFF.
std::vector<TColor> Colours(std::size_t n) {
  std::vector<TColor> c(n);
  for (std::size_t i = 0; i < n; ++i) c[i] = TColor(i * 2654435761u) & 0xFFFFFF;
  return c;
}

// The cast keeps the low 16 bits of the product: i = 1 gives 40503, and i = 2 gives 81006 - 65536
// = 15470.
std::vector<std::uint16_t> Words(std::size_t n) {
  std::vector<std::uint16_t> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = std::uint16_t(i * 40503u);
  return w;
}

// Three bytes per pixel, each the low byte of i * 97: i = 3 gives 291 - 256 = 35.
std::vector<std::uint8_t> Bgr(std::size_t n) {
  std::vector<std::uint8_t> b(3 * n);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 97u);
  return b;
}

template <typename F>
void RowLoop(benchmark::State& state, F step) {
  // ClobberMemory after each step makes the writes into the output vector count as observed, so
  // the compiler cannot drop a conversion whose result is never read.
  for (auto _ : state) {
    step();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kRow));
}

void BM_ColorsToWords_Tables(benchmark::State& state) {
  // Rgb565() is called before RowLoop, so the timed loop holds only the per-pixel lookups.
  const Rgb565Tables& t = Rgb565();
  const auto in = Colours(kRow);
  std::vector<std::uint16_t> out(kRow);
  RowLoop(state, [&] {
    for (std::size_t i = 0; i < kRow; ++i) out[i] = t.WordOf(in[i]);
  });
}

void BM_ColorsToWords_Rows(benchmark::State& state) {
  const auto in = Colours(kRow);
  std::vector<std::uint16_t> out(kRow);
  // The row function takes the whole input and output vectors, against the table version's loop of
  // one lookup per pixel.
  RowLoop(state, [&] { ColorsToWords(in, out); });
}

void BM_WordsToColors_Tables(benchmark::State& state) {
  const Rgb565Tables& t = Rgb565();
  const auto in = Words(kRow);
  std::vector<TColor> out(kRow);
  RowLoop(state, [&] {
    for (std::size_t i = 0; i < kRow; ++i) out[i] = t.ColorOf(in[i]);
  });
}

void BM_WordsToColors_Rows(benchmark::State& state) {
  const auto in = Words(kRow);
  std::vector<TColor> out(kRow);
  RowLoop(state, [&] { WordsToColors(in, out); });
}

// The table route to BMP bytes: a colour by the tables, then its three bytes.
void BM_WordsToBgr_Tables(benchmark::State& state) {
  const Rgb565Tables& t = Rgb565();
  const auto in = Words(kRow);
  std::vector<std::uint8_t> out(3 * kRow);
  RowLoop(state, [&] {
    for (std::size_t i = 0; i < kRow; ++i) {
      const TColor c = t.ColorOf(in[i]);
      // The bytes go out in BMP order, blue first, then green, then red.
      out[3 * i] = BlueOf(c);
      out[3 * i + 1] = GreenOf(c);
      out[3 * i + 2] = RedOf(c);
    }
  });
}

void BM_WordsToBgr_Rows(benchmark::State& state) {
  const auto in = Words(kRow);
  std::vector<std::uint8_t> out(3 * kRow);
  RowLoop(state, [&] { WordsToBgr(in, out); });
}

void BM_BgrToWords_Tables(benchmark::State& state) {
  const Rgb565Tables& t = Rgb565();
  const auto in = Bgr(kRow);
  std::vector<std::uint16_t> out(kRow);
  RowLoop(state, [&] {
    // The input is stored blue, green, red, so RGB takes indices 2, 1, 0 to get red, green, blue.
    for (std::size_t i = 0; i < kRow; ++i) out[i] = t.WordOf(RGB(in[3 * i + 2], in[3 * i + 1], in[3 * i]));
  });
}

void BM_BgrToWords_Rows(benchmark::State& state) {
  const auto in = Bgr(kRow);
  std::vector<std::uint16_t> out(kRow);
  RowLoop(state, [&] { BgrToWords(in, out); });
}

FullPicture Picture320x240() {
  FullPicture p;
  p.width = 320;
  p.height = 240;
  // 76,800 pixels, from the same generator as the row benchmarks.
  p.pixels = Colours(320 * 240);
  return p;
}

// There is no ClobberMemory here; each caller keeps its work alive itself, by DoNotOptimize on the
// result or by writing a file.
void PictureLoop(benchmark::State& state, const auto& step) {
  for (auto _ : state) step();
  state.SetItemsProcessed(std::int64_t(state.iterations()) * 320 * 240);
}

void BM_Truncate320x240(benchmark::State& state) {
  const FullPicture p = Picture320x240();
  PictureLoop(state, [&] { benchmark::DoNotOptimize(TruncateToRgb565(p)); });
}

void BM_Dither320x240(benchmark::State& state) {
  const FullPicture p = Picture320x240();
  PictureLoop(state, [&] { benchmark::DoNotOptimize(DitherToRgb565(p)); });
}

// The process id in the name keeps two runs at once from sharing a file; each benchmark removes
// its file when it ends.
std::string OutPath(const char* ext) { return "/tmp/kelvane-rows-bench-" + std::to_string(::getpid()) + ext; }

void BM_WriteRaw320x240(benchmark::State& state) {
  // The truncation runs once, outside the timed loop, so only the file writing is timed.
  const Rgb565Picture p = TruncateToRgb565(Picture320x240());
  const std::string path = OutPath(".raw");
  // state.range(0) comes from Arg(0) and Arg(1) at registration: 0 writes little-endian words, and
  // 1 writes big-endian words.
  const ByteOrder order = state.range(0) ? ByteOrder::Big : ByteOrder::Little;
  PictureLoop(state, [&] { WriteRawRgb565(p, path, order); });
  std::remove(path.c_str());
}

void BM_ReadRaw320x240(benchmark::State& state) {
  const std::string path = OutPath(".raw");
  // The file is written once, before timing, in the same byte order the loop reads it back in; 320
  // is given as the picture's width.
  WriteRawRgb565(TruncateToRgb565(Picture320x240()), path, ByteOrder::Little);
  PictureLoop(state, [&] { benchmark::DoNotOptimize(ReadRawRgb565(path, 320, ByteOrder::Little)); });
  std::remove(path.c_str());
}

void BM_WriteCHeader320x240(benchmark::State& state) {
  const Rgb565Picture p = TruncateToRgb565(Picture320x240());
  const std::string path = OutPath(".h");
  PictureLoop(state, [&] { WriteCHeader(p, path, ByteOrder::Big); });
  std::remove(path.c_str());
}

BENCHMARK(BM_ColorsToWords_Tables);
BENCHMARK(BM_ColorsToWords_Rows);
BENCHMARK(BM_WordsToColors_Tables);
BENCHMARK(BM_WordsToColors_Rows);
BENCHMARK(BM_WordsToBgr_Tables);
BENCHMARK(BM_WordsToBgr_Rows);
BENCHMARK(BM_BgrToWords_Tables);
BENCHMARK(BM_BgrToWords_Rows);
BENCHMARK(BM_Truncate320x240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dither320x240)->Unit(benchmark::kMicrosecond);
// Registers two runs of the raw writer, one for each byte order.
BENCHMARK(BM_WriteRaw320x240)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRaw320x240)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteCHeader320x240)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvane
