#include "application.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace kelvane {

const char* const kApplicationTitle = "Kelvane v 1.1";

namespace {

// A box without an owner window: it is centred on the screen and, while it is open,
// every window of the application is blocked.
void RunBox(QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(text), QMessageBox::Ok);
  // Messages carry file names, which must show as they are and never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

std::string ReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowMessage(const std::string& text) { RunBox(QMessageBox::NoIcon, text); }

void ShowException(const std::string& message) {
  // A widget that holds the mouse would keep it while the box is open.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  RunBox(QMessageBox::Critical, ReportText(message));
}

}  // namespace kelvane
