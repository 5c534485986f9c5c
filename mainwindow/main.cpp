#include <QApplication>
#include <QWidget>

#include "picture_store.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Kelvane v 1.1");
  QWidget window;
  window.setWindowTitle("Kelvane v 1.1");
  window.setFixedSize(616, 387);
  kelvane::ClearImage();
  window.show();
  return app.exec();
}
