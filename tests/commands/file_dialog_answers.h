#pragma once
// Answering the save dialogs that a click opens. A handler that runs a modal dialog
// returns only when the dialog is closed, so the answers are set up before the click
// and given from the dialog's own event loop. Message boxes are left alone (the window
// tests' MessageBoxAnswerer answers them).

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace kelvane::test {

class FileDialogAnswers {
 public:
  using Answer = std::function<void(QFileDialog&)>;

  // Starts watching for file dialogs; stops when destroyed.
  FileDialogAnswers();
  FileDialogAnswers(const FileDialogAnswers&) = delete;
  FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

  // The next file dialog that opens gets this answer; one per dialog, in order. A
  // dialog without an answer waiting is cancelled and counted in unanswered.
  void Then(Answer answer);

  int opened = 0;
  int unanswered = 0;

 private:
  void Look();

  QTimer timer_;
  std::deque<Answer> answers_;
};

// Answers: type a name and press the accept button; press Cancel.
FileDialogAnswers::Answer TypeAndSave(const QString& name);
FileDialogAnswers::Answer Cancel();

// The accept button, the name field and the filter list of Qt's own file dialog.
QPushButton* AcceptButton(QFileDialog& dialog);
QLineEdit* NameField(QFileDialog& dialog);
QComboBox* FilterList(QFileDialog& dialog);

}  // namespace kelvane::test
