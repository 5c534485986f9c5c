/*
 * Helpers through which the window tests read the picture store and the file list, and drive lists
 * and the filter selector with real mouse and key events instead of setting their state directly.
 */
#include "window_lists.h"

#include <QTest>

#include "picture_store.h"

namespace kelvane::test {

// The extent comes first and then every entry of ImageBuf in order, so comparing two results
// checks both the size and each cell.
std::vector<TColor> StoreCells() {
  std::vector<TColor> cells = {TColor(ImageWidth), TColor(ImageHeight)};
  for (const auto& column : ImageBuf) cells.insert(cells.end(), std::begin(column), std::end(column));
  return cells;
}

QStringList Entries(const FileListBox& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << QString::fromStdString(list.Item(i));
  return names;
}

int RowOf(const FileListBox& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Item(i) == name) return i;
  }
  return -1;
}

void ClickRow(QListWidget& list, int row) {
  QVERIFY(row >= 0 && row < list.count());
  // An item outside the view has a rectangle outside the viewport, where the click would miss it.
  list.scrollToItem(list.item(row));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void DoubleClickRow(QListWidget& list, int row) {
  QVERIFY(row >= 0 && row < list.count());
  const QPoint centre = list.visualItemRect(list.item(row)).center();
  // The single click selects the row before the double click arrives.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centre);
}

// Each key moves the selector by one entry, so every entry in between is passed on the way.
void PickFilter(FilterComboBox& filter, int entry) {
  while (filter.currentIndex() < entry) QTest::keyClick(&filter, Qt::Key_Down);
  while (filter.currentIndex() > entry) QTest::keyClick(&filter, Qt::Key_Up);
}

}  // namespace kelvane::test
