#include "application.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

namespace kelvane {

const char* const kApplicationTitle = "Kelvane v 1.1";

namespace {

// A box is made at least this wide: a box as narrow as its text would leave the window
// manager room for "K..." of its caption.
int CaptionWidth() {
  const QFontMetrics title(TitleBarFont());
  // The caption shares the title bar with the window icon on its left and up to three
  // buttons on its right, each about as wide as the bar is high (one and a half lines
  // of its text), with margins between them.
  return title.horizontalAdvance(QString::fromUtf8(kApplicationTitle)) + 7 * title.height();
}

// A box without an owner window: it is centred on the screen and, while it is open,
// every window of the application is blocked.
// file, when not empty, is shown beneath the text.
void RunBox(QMessageBox::Icon icon, const std::string& text, const std::string& file = {}) {
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(text), QMessageBox::Ok);
  // Messages carry file names, which must show as they are and never as markup.
  box.setTextFormat(Qt::PlainText);
  if (!file.empty()) {
    box.setInformativeText(QFile::decodeName(QByteArray::fromStdString(file)));
    // The box gives its text format to the message alone.
    if (auto* beneath = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      beneath->setTextFormat(Qt::PlainText);
    }
  }
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  // An empty item across the first row holds the box open to the caption's width; the
  // box sizes itself from its layout, so its text, icon and button stay as they are.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1,
                  grid->columnCount());
  }
  box.exec();
}

}  // namespace

QFont TitleBarFont() { return QApplication::font("QMdiSubWindowTitleBar"); }

std::string ReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowMessage(const std::string& text) { RunBox(QMessageBox::NoIcon, text); }

void ShowException(const std::string& message, const std::string& file) {
  // A widget that holds the mouse would keep it while the box is open.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  RunBox(QMessageBox::Critical, ReportText(message), file);
}

}  // namespace kelvane
