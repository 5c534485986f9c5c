#pragma once
// Answering the modal windows that a click opens. A handler that runs a modal window
// returns only when the window is closed, so the answers are set up before the click
// and given from the modal window's own event loop.

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kelvane::test {

class ModalAnswers {
 public:
  using FileDialogAnswer = std::function<void(QFileDialog&)>;

  // Starts watching for modal windows; stops when destroyed.
  ModalAnswers();
  ~ModalAnswers();
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;

  // The next file dialog that opens gets this answer; one per dialog, in order. A file
  // dialog without an answer waiting is cancelled and counted in unanswered.
  void ThenFileDialog(FileDialogAnswer answer);

  // Texts of the message boxes that opened, in order. Each is closed with its OK button.
  std::vector<std::string> messages;
  // Icons of those boxes, in the same order.
  QList<QMessageBox::Icon> icons;
  int file_dialogs = 0;
  int unanswered = 0;

 private:
  void Look();

  QTimer timer_;
  std::deque<FileDialogAnswer> answers_;
};

// Answers for a file dialog: type a name and press the accept button; press Cancel.
ModalAnswers::FileDialogAnswer TypeAndSave(const QString& name);
ModalAnswers::FileDialogAnswer Cancel();

// The accept button, the name field and the filter list of Qt's own file dialog.
QPushButton* AcceptButton(QFileDialog& dialog);
QLineEdit* NameField(QFileDialog& dialog);
QComboBox* FilterList(QFileDialog& dialog);

}  // namespace kelvane::test
