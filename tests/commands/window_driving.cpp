/*
 * Starts the main window in a test folder and clicks its file list as a user would; OpenWindowIn
 * changes the process's working directory and points the global Form1 at the new window.
 */
#include "window_driving.h"

#include <unistd.h>

#include <QListWidgetItem>
#include <QTest>

#include "remembered.h"

namespace kelvane::test {

void WriteFiles(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

std::unique_ptr<TForm1> OpenWindowIn(const TempDir& dir) {
  // The window is to show the current folder, so the chdir comes first; if it fails, no window is
  // made.
  if (::chdir(dir.path().c_str()) != 0) return nullptr;
  ForgetRemembered();  // opened as on a first run, on "Bitmaps"
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->show();
  return form;
}

bool ClickEntry(TForm1& form, const QString& name) {
  const QList<QListWidgetItem*> items = form.FileListBox1->findItems(name, Qt::MatchExactly);
  // Both no match and several matches fail here.
  if (items.size() != 1) return false;
  const QRect place = form.FileListBox1->visualItemRect(items.first());
  QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, place.center());
  return form.FileListBox1->currentItem() == items.first();
}

}  // namespace kelvane::test
