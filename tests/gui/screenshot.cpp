// Shows the real window on a directory with one file selected, as a click selects it,
// and saves a picture of the window as PNG: kelvane_screenshot DIR FILE OUT.png
// With --export first, and kelvane-convert's options after OUT.png ("--to c --cf mono"),
// it opens the export panel on the file instead, sets those options in it, and saves a
// picture of the panel once its preview is made.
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
#include <span>
#include <string>

#include "app_icon.h"
#include "application.h"
#include "directory_scan.h"
#include "export_panel.h"
#include "option_choices.h"
#include "form1.h"

namespace {
// Time for the click's work and the repaint before the picture is taken.
constexpr int kSettleMilliseconds = 500;
}  // namespace

namespace {

// The export panel's settings that the options after OUT.png give, by their names:
// "--to c", "--cf mono", "--dither" (a flag alone).
bool SettingsOf(int argc, char* argv[], int first, kelvane::ChoiceValues& settings) {
  const std::span<const kelvane::OptionChoice> choices = kelvane::OptionChoices();
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--to" && i + 1 < argc) {
      settings.to = argv[++i];
      continue;
    }
    std::size_t at = 0;
    while (at < choices.size() && choices[at].option != option) ++at;
    if (at == choices.size()) return false;
    if (choices[at].kind == kelvane::ChoiceKind::Flag) {
      settings.values[at] = "1";
    } else if (i + 1 < argc) {
      settings.values[at] = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool exporting = argc > 1 && std::string(argv[1]) == "--export";
  const int first = exporting ? 2 : 1;
  kelvane::ChoiceValues settings;
  if (argc < first + 3 || (!exporting && argc != 4) || !SettingsOf(argc, argv, first + 3, settings)) {
    std::fprintf(stderr, "usage: %s [--export] DIR FILE OUT.png [OPTION...]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[first];
  const std::string file = argv[first + 1];
  const QString out = QString::fromLocal8Bit(argv[first + 2]);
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
  if (exporting) {
    // The panel opens from the event loop too; once its preview is made, its picture is
    // taken and it is closed.
    QTimer::singleShot(kSettleMilliseconds, &form, [&] {
      QTimer::singleShot(0, &form, [&] {
        auto* panel = qobject_cast<kelvane::ExportPanel*>(QApplication::activeModalWidget());
        if (panel == nullptr) {
          std::fprintf(stderr, "the export panel did not open\n");
          status = 1;
          QApplication::exit(0);
          return;
        }
        panel->resize(panel->sizeHint().expandedTo(QSize(900, 560)));
        panel->SetSettings(settings);
        if (!QTest::qWaitFor([panel] { return !panel->PreviewPending(); }, 60000)) status = 1;
        QTest::qWait(kSettleMilliseconds);
        const QRect area = panel->frameGeometry();
        QPixmap shot = panel->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (shot.isNull() || shot.size() != area.size()) shot = panel->grab();
        if (!shot.save(out, "PNG")) {
          std::fprintf(stderr, "cannot write %s\n", argv[first + 2]);
          status = 1;
        }
        panel->reject();
        QApplication::exit(0);
      });
      form.btnExport->click();
    });
    app.exec();
    return status;
  }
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
      std::fprintf(stderr, "cannot write %s\n", argv[first + 2]);
      status = 1;
    }
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QApplication::exit(0);
  });
  app.exec();
  return status;
}
