// Draws the program's icon as a PNG of the given size: icon_png SOURCE.xpm SIZE OUT.png
// The 32 x 32 drawing is scaled by whole pixels so it stays crisp.

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.xpm SIZE OUT.png\n", argv[0]);
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  const int size = QString::fromLocal8Bit(argv[2]).toInt();
  if (source.isNull() || size <= 0) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const QImage icon = source.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return icon.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
