// The window's batch commands over 1,000 files, against cp of the same files, measured
// side by side in one run. Drives the real window offscreen: it clicks "Save All *.ani"
// in a folder of 255 x 255 24-bit BMP files and "Save All *.bmp" in a folder of
// 128 x 128 ANI files, and stops the clock when "Done !" opens.
//
//   QT_QPA_PLATFORM=offscreen commands_bench [files] [rounds]     (default 1000 5)

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ani_file.h"
#include "bmp_file.h"
#include "form1.h"
#include "picture_store.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A picture of width x height in the store, different for every seed.
void FillStore(int width, int height, int seed) {
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const auto r = std::uint32_t(x + seed) & 0xFF, g = std::uint32_t(y * 3 + seed) & 0xFF;
      const auto b = std::uint32_t(x ^ y ^ seed) & 0xFF;
      kelvane::ImageBuf[x][y] = r | (g << 8) | (b << 16);
    }
  }
  kelvane::ImageWidth = width;
  kelvane::ImageHeight = height;
}

std::string NameOf(int i, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "pic%04d%s", i, extension);
  return name;
}

void RemoveAll(const fs::path& dir, const std::string& extension) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) fs::remove(entry.path());
  }
}

// Seconds that cp takes to copy the named files of from into to.
double TimeCp(const fs::path& from, const std::vector<std::string>& names, const fs::path& to) {
  std::vector<std::string> args = {"cp"};
  for (const std::string& name : names) args.push_back((from / name).string());
  args.push_back(to.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp("cp", argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cp failed\n");
    std::exit(1);
  }
  return seconds;
}

// Seconds from the click on button until the "Done !" box opens; the box is then closed.
double TimeBatch(QPushButton* button) {
  Clock::time_point done;
  std::string text;
  QTimer look;
  look.setInterval(0);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    done = Clock::now();
    text = box->text().toStdString();
    box->button(QMessageBox::Ok)->click();
  });
  look.start();
  const auto start = Clock::now();
  QTest::mouseClick(button, Qt::LeftButton);
  if (text != "Done !") {
    std::fprintf(stderr, "the batch ended with \"%s\"\n", text.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(done - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  std::string pattern = (fs::temp_directory_path() / "kelvane-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path bmp_dir = root / "bmp", ani_dir = root / "ani", copies = root / "copies";
  fs::create_directories(bmp_dir);
  fs::create_directories(ani_dir);
  fs::create_directories(copies);

  std::vector<std::string> bmp_names, ani_names;
  for (int i = 0; i < files; ++i) {
    bmp_names.push_back(NameOf(i, ".bmp"));
    FillStore(255, 255, i);
    kelvane::SaveBMP((bmp_dir / bmp_names.back()).string());
    ani_names.push_back(NameOf(i, ".ani"));
    FillStore(128, 128, i);
    kelvane::SaveANI((ani_dir / ani_names.back()).string());
  }

  // One window per folder, opened there as the run command opens it; the ANI folder's
  // list is switched to "Ani files (*.ani)" with the keyboard.
  fs::current_path(bmp_dir);
  kelvane::TForm1 bmp_window;
  fs::current_path(ani_dir);
  kelvane::TForm1 ani_window;
  QTest::keyClick(ani_window.FilterComboBox1, Qt::Key_Down);
  if (bmp_window.FileListBox1->Count() != files || ani_window.FileListBox1->Count() != files) {
    std::fprintf(stderr, "the lists do not show the %d files\n", files);
    return 1;
  }

  std::vector<double> cp_bmp, to_ani, cp_ani, to_bmp;
  for (int round = 0; round < rounds; ++round) {
    // Every round creates its outputs afresh, for cp and for the batch alike.
    fs::remove_all(copies);
    fs::create_directories(copies);
    RemoveAll(bmp_dir, ".ani");
    RemoveAll(ani_dir, ".bmp");
    cp_bmp.push_back(TimeCp(bmp_dir, bmp_names, copies));
    to_ani.push_back(TimeBatch(bmp_window.btnSaveAllAni));
    cp_ani.push_back(TimeCp(ani_dir, ani_names, copies));
    to_bmp.push_back(TimeBatch(ani_window.btnSaveAllBMP));
  }

  std::printf("%d files, median of %d rounds\n", files, rounds);
  std::printf("%-44s %9s %9s %7s\n", "", "batch s", "cp s", "ratio");
  std::printf("%-44s %9.3f %9.3f %7.1f\n", "Save All *.ani (255 x 255 24-bit BMP -> ANI)", Median(to_ani),
              Median(cp_bmp), Median(to_ani) / Median(cp_bmp));
  std::printf("%-44s %9.3f %9.3f %7.1f\n", "Save All *.bmp (128 x 128 ANI -> BMP)", Median(to_bmp), Median(cp_ani),
              Median(to_bmp) / Median(cp_ani));

  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
