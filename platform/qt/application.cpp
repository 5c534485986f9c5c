#include "application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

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

// What a box shows besides its text and icon.
struct BoxContent {
  std::string beneath;  // shown beneath the text as it is
  std::string details;  // behind the box's "Show Details..." button
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton default_button = QMessageBox::Ok;
  QMessageBox::StandardButton escape_button = QMessageBox::Ok;
  // The buttons' own texts, where the standard ones do not say what they do.
  std::vector<std::pair<QMessageBox::StandardButton, std::string>> captions = {};
};

// A box without an owner window: it is centred on the screen and, while it is open,
// every window of the application is blocked. Returns the button pressed.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const std::string& text, const BoxContent& content = {}) {
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(text), content.buttons);
  // Messages carry file names, which must show as they are and never as markup.
  box.setTextFormat(Qt::PlainText);
  if (!content.beneath.empty()) {
    box.setInformativeText(QFile::decodeName(QByteArray::fromStdString(content.beneath)));
    // The box gives its text format to the message alone.
    if (auto* beneath = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      beneath->setTextFormat(Qt::PlainText);
    }
  }
  if (!content.details.empty()) box.setDetailedText(QFile::decodeName(QByteArray::fromStdString(content.details)));
  for (const auto& [button, caption] : content.captions) {
    if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
  }
  box.setDefaultButton(content.default_button);
  box.setEscapeButton(content.escape_button);
  // An empty item across the first row holds the box open to the caption's width; the
  // box sizes itself from its layout, so its text, icon and button stay as they are.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1,
                  grid->columnCount());
  }
  box.exec();
  const auto pressed = QMessageBox::StandardButton(box.standardButton(box.clickedButton()));
  return pressed == QMessageBox::NoButton ? content.escape_button : pressed;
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
  BoxContent content;
  content.beneath = file;
  RunBox(QMessageBox::Critical, ReportText(message), content);
}

void ShowSummary(const std::string& text, const std::string& beneath, const std::string& details, bool warning) {
  BoxContent content;
  content.beneath = beneath;
  content.details = details;
  RunBox(warning ? QMessageBox::Warning : QMessageBox::NoIcon, text, content);
}

Answer AskThreeWays(const std::string& text, const std::string& beneath, const std::string& yes, const std::string& no) {
  BoxContent content;
  content.beneath = beneath;
  content.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  content.default_button = QMessageBox::No;
  content.escape_button = QMessageBox::Cancel;
  content.captions = {{QMessageBox::Yes, yes}, {QMessageBox::No, no}};
  switch (RunBox(QMessageBox::Question, text, content)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

}  // namespace kelvane
