// Decodes files with Qt's QImageReader (WebP through qt6-image-formats-plugins) ROUNDS
// times from memory and prints the processor seconds a round took and the pixels decoded.
//
//   kelvane_qt_decode_bench ROUNDS FILE...
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <ctime>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the offscreen platform is enough for plugins
  const int rounds = std::atoi(argv[1]);
  std::vector<QByteArray> files;
  for (int i = 2; i < argc; ++i) {
    QFile f(QString::fromLocal8Bit(argv[i]));
    f.open(QIODevice::ReadOnly);
    files.push_back(f.readAll());
  }
  const std::clock_t start = std::clock();
  long long pixels = 0;
  for (int r = 0; r < rounds; ++r) {
    for (QByteArray& bytes : files) {
      QBuffer buffer(&bytes);
      QImageReader reader(&buffer);
      const QImage image = reader.read();
      if (image.isNull()) {
        std::fprintf(stderr, "Qt cannot read a file: %s\n", qPrintable(reader.errorString()));
        return 1;
      }
      pixels += image.width() * image.height();
    }
  }
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
  std::printf("%.4f %lld\n", seconds / rounds, pixels / rounds);
  return 0;
}
