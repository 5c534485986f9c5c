#pragma once
// Answering the window's modal message boxes in tests: the error report, "Done !".
//
//   kelvane::test::MessageBoxAnswerer boxes;          // starts watching
//   QTest::mouseClick(...);                           // something that shows a box
//   QTRY_COMPARE(boxes.Count(), 1);
//   QCOMPARE(boxes.Boxes()[0].text, "File not found.");
//
// While an answerer lives it looks every few milliseconds for an open modal
// QMessageBox (QApplication::activeModalWidget()), records what it shows and presses
// the button given, or OK where the box has not that one (so an answerer of questions
// with Yes also closes "Done !"). Other modal dialogs are left alone.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace kelvane::test {

// A message box as the user saw it.
struct SeenBox {
  QString title;
  QString text;
  QString beneath;                          // the text under it (informative text)
  Qt::TextFormat beneath_format = Qt::AutoText;  // how that text is shown
  QString details;                          // behind "Show Details..."
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // the buttons' texts, in the box's order
  int width = 0;        // of the box's client area, in pixels
};

class MessageBoxAnswerer : public QObject {
 public:
  explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);

  const std::vector<SeenBox>& Boxes() const { return boxes_; }
  int Count() const { return int(boxes_.size()); }
  void Clear() { boxes_.clear(); }

 private:
  void Poll();

  QMessageBox::StandardButton answer_;
  QTimer timer_;
  std::vector<SeenBox> boxes_;
};

}  // namespace kelvane::test
