// The yardstick of the start-up benchmark: the least a Qt 6 widget program does to show
// a window of the main window's size with a title.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(616, 387);
  window.show();
  return app.exec();
}
