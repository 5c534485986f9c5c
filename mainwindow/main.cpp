// The entry point: the application object, its title, the main window, the message loop.

#include <QApplication>

#include "app_icon.h"
#include "application.h"
#include "form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QString::fromUtf8(kelvane::kApplicationTitle));
  QApplication::setWindowIcon(kelvane::ApplicationIcon());
  // Lets a Wayland desktop match the window to the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvane"));
  kelvane::TForm1 form;
  kelvane::Form1 = &form;
  form.show();
  app.exec();
  return 0;
}
