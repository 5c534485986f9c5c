#pragma once
// The window program's command line: kelvane [--help | --version | [--] [FOLDER | FILE]].
// Plain C++: read before Qt starts, so that --help and --version need no display.

#include <string>
#include <vector>

namespace kelvane {

struct WindowCommand {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
  Action action = Action::OpenWindow;
  std::string path;     // the folder or file to open in; "" for the current folder
  std::string problem;  // with Refuse: what is wrong, for standard error
};

// Reads the arguments after the program's name. Qt's own options ("-platform
// offscreen", "-style fusion", every argument starting with a single "-") are left for
// Qt to take; "--" ends the options. A path that does not exist is refused here.
WindowCommand ParseWindowArguments(const std::vector<std::string>& args);

// What --help and --version print.
std::string WindowHelpText();
std::string WindowVersionText();

}  // namespace kelvane
