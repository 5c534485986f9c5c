#pragma once
// The application object's services: its title, the error report and the simple
// message dialog.

#include <QFont>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvane {

// "Kelvane v 1.1": the caption of the window and of every message box.
extern const char* const kApplicationTitle;

// The font of window captions, as Qt draws title bars.
QFont TitleBarFont();

// The simple message dialog: a modal box captioned with the application title, the
// text without an icon, one "OK" button that Enter and Escape press too. Like the error
// report it is at least as wide as its caption needs in the title-bar font.
void ShowMessage(const std::string& text);

// A box that tells what a command did: text, with a warning icon when something went
// wrong (else none), beneath it a short account and behind its "Show Details..." button
// the long one, both shown as they are; one OK button that Enter and Escape press too.
void ShowSummary(const std::string& text, const std::string& beneath, const std::string& details, bool warning);

enum class Answer { Yes, No, Cancel };

// A question with three answers: the buttons yes and no (Yes and No of the box, with
// these captions) and Cancel, which Escape and closing the box press too; Enter presses
// no, which leaves things as they are.
Answer AskThreeWays(const std::string& text, const std::string& beneath, const std::string& yes, const std::string& no);

// The error report: releases the mouse capture, then shows a modal box captioned with
// the application title, with the stop icon, one OK button and the message, a full
// stop added as ReportText says. When the failure concerns a file, file is its full
// path, shown beneath the message as it is (bytes, never markup).
void ShowException(const std::string& message, const std::string& file = {});

// A failure that concerns a file: the message of the operation that failed, unchanged,
// and the file's full path, which the error report shows beneath it.
class FileFailure : public std::runtime_error {
 public:
  FileFailure(const std::string& message, std::string file) : std::runtime_error(message), file_(std::move(file)) {}
  const std::string& file() const noexcept { return file_; }

 private:
  std::string file_;
};

// Runs step and returns what it returns; a failure it throws is thrown on as a
// FileFailure of file (one that already names a file keeps its own).
template <class Step>
auto ConcerningFile(const std::string& file, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const FileFailure&) {
    throw;
  } catch (const std::exception& e) {
    throw FileFailure(e.what(), file);
  } catch (...) {
    throw FileFailure("", file);
  }
}

// The report's text: the message, plus "." when it is not empty and its last byte
// (unsigned) comes after "." ("Stream read error" gets one, "Done !" does not).
std::string ReportText(const std::string& message);

}  // namespace kelvane
