// The second yardstick of the start-up benchmark: the minimal window with one line of
// text on it, as the first program of Qt's own widget tutorial shows. Any window with
// text pays for the font configuration, the font database and a font's first load
// before it can lay that text out; the minimal window without text pays for none of it.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(616, 387);
  QLabel text(QStringLiteral("Hello world!"), &window);
  text.move(8, 8);
  window.show();
  return app.exec();
}
