#pragma once
// The application object's services: its title, the error report and the simple
// message dialog.

#include <exception>
#include <string>

namespace kelvane {

// "Kelvane v 1.1": the caption of the window and of every message box.
extern const char* const kApplicationTitle;

// The simple message dialog: a modal box captioned with the application title, the
// text without an icon, one "OK" button that Enter and Escape press too.
void ShowMessage(const std::string& text);

}  // namespace kelvane
