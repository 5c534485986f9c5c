// Shows the real window on a directory with one file selected, as a click selects it,
// and saves a picture of the window as PNG: kelvane_screenshot DIR FILE OUT.png
// scripts/screenshot runs it under Xvfb with a window manager. Fails when the window,
// frame and title bar included, does not lie inside the screen's free area (try it with
// QT_SCALE_FACTOR=2).

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app_icon.h"
#include "application.h"
#include "directory_scan.h"
#include "form1.h"

namespace {
// Time for the click's work and the repaint before the picture is taken.
constexpr int kSettleMilliseconds = 500;
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DIR FILE OUT.png\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string file = argv[2];
  const QString out = QString::fromLocal8Bit(argv[3]);
  QApplication::setApplicationDisplayName(QString::fromUtf8(kelvane::kApplicationTitle));
  QApplication::setWindowIcon(kelvane::ApplicationIcon());
  try {
    kelvane::ChangeDirectory(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), e.what());
    return 1;
  }

  kelvane::TForm1 form;
  kelvane::Form1 = &form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "the window did not show\n");
    return 1;
  }
  kelvane::FileListBox& list = *form.FileListBox1;
  const auto find_row = [&list, &file] {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Item(i) == file) return i;
    }
    return -1;
  };
  // A file the start filter does not list is found with the first filter that does,
  // picked as the user picks it.
  int row = find_row();
  for (int filter = 0; row < 0 && filter < form.FilterComboBox1->count(); ++filter) {
    form.FilterComboBox1->setCurrentIndex(filter);
    emit form.FilterComboBox1->activated(filter);
    row = find_row();
  }
  if (row < 0) {
    std::fprintf(stderr, "%s is not listed in %s\n", file.c_str(), dir.c_str());
    return 1;
  }
  list.scrollToItem(list.item(row));
  // The click runs from the event loop, so that a message box it opens (a file that
  // does not load) is in the picture too instead of holding up this program.
  QTimer::singleShot(0, &form, [&list, row] {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  });
  int status = 0;
  QTimer::singleShot(kSettleMilliseconds, &form, [&] {
    // What the screen shows where the window is; without a screen to read, what the
    // window draws.
    const QRect area = form.frameGeometry();
    const QRect screen = form.screen()->availableGeometry();
    std::printf("window %d,%d %dx%d with its frame, on a free area of %d,%d %dx%d\n", area.x(), area.y(),
                area.width(), area.height(), screen.x(), screen.y(), screen.width(), screen.height());
    if (!screen.contains(area)) {
      std::fprintf(stderr, "the window does not lie inside the screen\n");
      status = 1;
    }
    QPixmap shot = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || shot.size() != area.size()) shot = form.grab();
    if (!shot.save(out, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", argv[3]);
      status = 1;
    }
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QApplication::exit(0);
  });
  app.exec();
  return status;
}
