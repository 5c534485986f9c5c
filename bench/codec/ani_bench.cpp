// Cost of one full 128 x 256 ANI picture file in and out: the codec as built (tables
// filled once through the text route) against the text route run for every pixel.
//   cmake -S . -B build/bench -DKELVANE_BENCH=ON && cmake --build build/bench --target ani_bench
//   build/bench/bench/codec/ani_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ani_file.h"
#include "picture_store.h"
#include "rgb565.h"
#include "word_file.h"

namespace kelvane {
namespace {

std::string BenchFile() {
  static const std::string name = [] {
    std::string n = "/tmp/kelvane-ani-bench-" + std::to_string(::getpid()) + ".ani";
    WordFile f(n);
    f.Rewrite();
    for (int i = 0; i < 128 * 256; ++i) f.Write(std::uint16_t(i * 40503u));
    f.Close();
    return n;
  }();
  return name;
}

void FullStore() {
  ImageWidth = 128;
  ImageHeight = 256;
  for (int x = 0; x < 128; ++x) {
    for (int y = 0; y < 256; ++y) ImageBuf[x][y] = TColor(x * 0x010203u + y * 0x030201u) & 0xFFFFFF;
  }
}

void BM_LoadAni_Tables(benchmark::State& state) {
  const std::string name = BenchFile();
  Rgb565();
  for (auto _ : state) LoadANI(name);
}

// The same loop as LoadANI with the text route per pixel.
void BM_LoadAni_TextRoute(benchmark::State& state) {
  const std::string name = BenchFile();
  for (auto _ : state) {
    WordFile f(name);
    f.Reset();
    int column = 0, row = 0;
    while (row < 256 && !f.Eof()) {
      ImageBuf[column][row] = WordToColorByText(f.Read());
      if (++column == 128) column = 0, ++row;
    }
    ImageHeight = row;
    ImageWidth = 128;
    f.Close();
  }
}

void BM_SaveAni_Tables(benchmark::State& state) {
  const std::string name = BenchFile() + ".out";
  FullStore();
  Rgb565();
  for (auto _ : state) SaveANI(name);
  std::remove(name.c_str());
}

void BM_SaveAni_TextRoute(benchmark::State& state) {
  const std::string name = BenchFile() + ".out";
  FullStore();
  for (auto _ : state) {
    WordFile f(name);
    f.Rewrite();
    for (int y = 0; y < ImageHeight; ++y) {
      for (int x = 0; x < ImageWidth; ++x) f.Write(ColorToWordByText(ImageBuf[x][y]));
    }
    f.Close();
  }
  std::remove(name.c_str());
}

// What filling the tables costs, once per process.
void BM_BuildTables(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildRgb565Tables());
}

BENCHMARK(BM_BuildTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAni_Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAni_TextRoute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAni_Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAni_TextRoute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvane
