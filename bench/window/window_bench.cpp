// What one step through the file list costs: the file loaded into the picture store,
// drawn by DrawImage into the real window (offscreen) and repainted, against opening
// and reading the same file's bytes. For a 255 x 255 BMP and a full ANI file (128 x
// 256); and the drawing alone, in the source's colours and in the display's. The ratios of the paired times are what matter: run all four in one go, e.g.
//   QT_QPA_PLATFORM=offscreen window_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSignalBlocker>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ani_file.h"
#include "bmp_file.h"
#include "form1.h"
#include "picture_store.h"

namespace kelvane {
namespace {

constexpr int kBmpSide = 255;
constexpr int kAniWidth = 128;
constexpr int kAniHeight = 256;

// A folder with picture.bmp and picture.ani, written by the program's own writers.
struct Files {
  std::string dir;
  std::string bmp;
  std::string ani;

  Files() {
    std::string pattern = "/tmp/kelvane-window-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    bmp = dir + "/picture.bmp";
    ani = dir + "/picture.ani";
    for (int x = 0; x < kStoreSize; ++x) {
      for (int y = 0; y < kStoreSize; ++y) ImageBuf[x][y] = RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y));
    }
    ImageWidth = kBmpSide;
    ImageHeight = kBmpSide;
    SaveBMP(bmp);
    ImageWidth = kAniWidth;
    ImageHeight = kAniHeight;
    SaveANI(ani);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Files* files = nullptr;
TForm1* form = nullptr;

std::size_t ReadAll(const std::string& name, std::vector<std::uint8_t>& buffer) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + name);
  std::size_t total = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0) total += std::size_t(n);
  ::close(fd);
  return total;
}

void ReadBytes(benchmark::State& state, const std::string& name) {
  std::vector<std::uint8_t> buffer(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(name, buffer));
}

void LoadAndDraw(benchmark::State& state, void (*load)(const std::string&), const std::string& name) {
  for (auto _ : state) {
    load(name);
    form->DrawImage();
    form->Image1->repaint();
  }
}

// The drawing alone, of the store as the last load left it: where a step's time goes.
// The second draws in the display's colours (each cell to its RGB565 word and back),
// against the first, in the source's colours. The switch is set without its handler,
// which would remember the choice in the user's settings.
void DrawOnly(benchmark::State& state, bool display_colours) {
  LoadBMP(files->bmp);
  const QSignalBlocker quiet(form->chkDisplayColours);
  form->chkDisplayColours->setChecked(display_colours);
  for (auto _ : state) {
    form->DrawImage();
    form->Image1->repaint();
  }
}
void BM_DrawImageOnly(benchmark::State& state) { DrawOnly(state, false); }
void BM_DrawImageDisplayColours(benchmark::State& state) { DrawOnly(state, true); }

void BM_ReadBmpBytes(benchmark::State& state) { ReadBytes(state, files->bmp); }
// LoadBMP also tells whether the file ended early; the benchmark's file is whole.
void BM_LoadAndDrawBmp(benchmark::State& state) {
  LoadAndDraw(state, [](const std::string& name) { LoadBMP(name); }, files->bmp);
}
void BM_ReadAniBytes(benchmark::State& state) { ReadBytes(state, files->ani); }
void BM_LoadAndDrawAni(benchmark::State& state) { LoadAndDraw(state, LoadANI, files->ani); }

BENCHMARK(BM_ReadBmpBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndDrawBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAniBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndDrawAni)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageDisplayColours)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvane

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kelvane::Files files;
  kelvane::files = &files;
  kelvane::TForm1 form;
  kelvane::form = &form;
  form.show();
  QApplication::processEvents();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
