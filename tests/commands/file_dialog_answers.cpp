#include "file_dialog_answers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QTest>

namespace kelvane::test {

namespace {
// How often the dialogs are looked for while a handler runs.
constexpr int kLookIntervalMs = 5;
}  // namespace

FileDialogAnswers::FileDialogAnswers() {
  timer_.setInterval(kLookIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
  timer_.start();
}

void FileDialogAnswers::Then(Answer answer) { answers_.push_back(std::move(answer)); }

void FileDialogAnswers::Look() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || !dialog->isVisible()) return;
  ++opened;
  if (answers_.empty()) {
    ++unanswered;
    dialog->reject();
    return;
  }
  const Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(*dialog);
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

FileDialogAnswers::Answer TypeAndSave(const QString& name) {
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

FileDialogAnswers::Answer Cancel() {
  return [](QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  };
}

}  // namespace kelvane::test
