#include "modal_answers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kelvane::test {

namespace {
// How often the modal windows are looked for while a handler runs.
constexpr int kLookIntervalMs = 5;
}  // namespace

ModalAnswers::ModalAnswers() {
  timer_.setInterval(kLookIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
  timer_.start();
}

ModalAnswers::~ModalAnswers() = default;

void ModalAnswers::ThenFileDialog(FileDialogAnswer answer) { answers_.push_back(std::move(answer)); }

void ModalAnswers::Look() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    messages.push_back(box->text().toStdString());
    icons.push_back(box->icon());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    ++file_dialogs;
    if (answers_.empty()) {
      ++unanswered;
      dialog->reject();
      return;
    }
    const FileDialogAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(*dialog);
  }
}

QPushButton* AcceptButton(QFileDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

QLineEdit* NameField(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

QComboBox* FilterList(QFileDialog& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }

ModalAnswers::FileDialogAnswer TypeAndSave(const QString& name) {
  return [name](QFileDialog& dialog) {
    // The field has the focus while the user types: the dialog then drops the files
    // selected in its view for the typed name. The name is set rather than typed key by
    // key, since typing opens the completer's popup, which would take the button's click.
    QLineEdit* field = NameField(dialog);
    QApplication::setActiveWindow(&dialog);
    field->setFocus(Qt::OtherFocusReason);
    field->setText(name);
    QTest::mouseClick(AcceptButton(dialog), Qt::LeftButton);
  };
}

ModalAnswers::FileDialogAnswer Cancel() {
  return [](QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  };
}

}  // namespace kelvane::test
