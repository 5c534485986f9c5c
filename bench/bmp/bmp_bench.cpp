// LoadBMP of a 255 x 255 24-bit file against open + read of the same bytes, and SaveBMP
// of the same picture against open + write of the same bytes. The ratios of the paired
// times are what matter: run all four in one go, e.g.
//   bmp_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bmp_file.h"
#include "picture_store.h"

namespace kelvane {
namespace {

constexpr int kSize = 255;

// A folder with the picture saved once as "picture.bmp"; the store holds the picture.
struct Fixture {
  std::string dir;
  std::string file;
  std::vector<std::uint8_t> bytes;

  Fixture() {
    std::string pattern = "/tmp/kelvane-bmp-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    file = dir + "/picture.bmp";
    for (int x = 0; x < kSize; ++x) {
      for (int y = 0; y < kSize; ++y) ImageBuf[x][y] = RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y));
    }
    ImageWidth = kSize;
    ImageHeight = kSize;
    SaveBMP(file);
    Bitmap bitmap;
    bitmap.LoadFromFile(file);
    bytes = bitmap.SaveToBytes();
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_LoadBMP(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    LoadBMP(f.file);
    benchmark::DoNotOptimize(ImageBuf[kSize - 1][kSize - 1]);
  }
}

void BM_ReadPlain(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    const int fd = ::open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    std::vector<std::uint8_t> buffer(std::size_t(st.st_size));
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void BM_SaveBMP(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string out = f.dir + "/saved.bmp";
  for (auto _ : state) SaveBMP(out);
}

void BM_WritePlain(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string out = f.dir + "/written.bmp";
  for (auto _ : state) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, f.bytes.data(), f.bytes.size()));
    ::close(fd);
  }
}

BENCHMARK(BM_LoadBMP);
BENCHMARK(BM_ReadPlain);
BENCHMARK(BM_SaveBMP);
BENCHMARK(BM_WritePlain);

}  // namespace
}  // namespace kelvane
