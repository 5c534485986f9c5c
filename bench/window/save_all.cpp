// Runs one "Save All" of the real window over a folder, as a user would: the window
// opens in FOLDER offscreen, lists its pictures (the filter "Pictures"), and its
// "Save All *.ani" or "Save All *.bmp" button is pressed; the box at the end is answered
// at once. Prints the seconds from the press to the box's closing, and the box's text.
//   QT_QPA_PLATFORM=offscreen save_all FOLDER ani|bmp
// save_all.sh runs it beside kelvane-convert on the same files.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "form1.h"
#include "store_loading.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "ani") != 0 && std::strcmp(argv[2], "bmp") != 0)) {
    std::fprintf(stderr, "usage: save_all FOLDER ani|bmp\n");
    return 2;
  }
  if (::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  QApplication app(argc, argv);
  kelvane::TForm1 form;
  kelvane::Form1 = &form;
  form.show();
  form.FileListBox1->SetMask(kelvane::MarkedPicturesMask());

  // The box at the end, answered as soon as it shows; a question about existing files
  // would mean the folder was not cleared.
  QString said;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    said = box->text() + " " + box->informativeText();
    box->done(QMessageBox::Cancel);
  });
  answer.start(1);

  QPushButton* button = std::strcmp(argv[2], "ani") == 0 ? form.btnSaveAllAni : form.btnSaveAllBMP;
  QElapsedTimer clock;
  clock.start();
  button->click();
  const double seconds = double(clock.nsecsElapsed()) / 1e9;
  std::printf("%.3f %s\n", seconds, said.toUtf8().constData());
  return said.startsWith("Done !") ? 0 : 1;
}
