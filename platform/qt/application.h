#pragma once
// The application object's services: its title, the error report and the simple
// message dialog.

#include <QFont>
#include <exception>
#include <string>

namespace kelvane {

// "Kelvane v 1.1": the caption of the window and of every message box.
extern const char* const kApplicationTitle;

// The font of window captions, as Qt draws title bars.
QFont TitleBarFont();

// The simple message dialog: a modal box captioned with the application title, the
// text without an icon, one "OK" button that Enter and Escape press too. Like the error
// report it is at least as wide as its caption needs in the title-bar font.
void ShowMessage(const std::string& text);

// The error report: releases the mouse capture, then shows a modal box captioned with
// the application title, with the stop icon, one OK button and the message, a full
// stop added as ReportText says.
void ShowException(const std::string& message);

// The report's text: the message, plus "." when it is not empty and its last byte
// (unsigned) comes after "." ("Stream read error" gets one, "Done !" does not).
std::string ReportText(const std::string& message);

}  // namespace kelvane
