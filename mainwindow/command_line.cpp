/*
 * Parses the window program's arguments in one pass before Qt starts. Plain words and everything
 * after "--" are gathered as paths, and help or version ends the scan at once. Other long options
 * are refused, while single-dash options are skipped along with the value of those Qt options that
 * take one. After the scan at most one path is allowed, and stat must show it to be a folder or a
 * regular file.
 */
#include "command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

// Qt's options that take the next argument as their value.
constexpr std::string_view kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry", "-qwindowtitle",
    "-qwindowicon", "-display",        "-geometry",      "-title",   "-name",            "-style",
    "-stylesheet", "-session",         "-qmljsdebugger", "-fn",      "-font",            "-bg",
    "-background", "-fg",              "-foreground",    "-btn",     "-button",          "-visual"};

// Only an exact match counts, so "-style=fusion" is skipped alone without taking the next
// argument.
bool TakesValue(std::string_view option) {
  return std::find(std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue), option) !=
         std::end(kQtOptionsWithValue);
}

WindowCommand Refused(std::string problem) {
  WindowCommand line;
  line.action = WindowCommand::Action::Refuse;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

WindowCommand ParseWindowArguments(const std::vector<std::string>& args) {
  WindowCommand line;
  std::vector<std::string> paths;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as paths, not options.
    if (options_ended || arg.empty() || arg == "-" || arg[0] != '-') {
      paths.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = WindowCommand::Action::ShowHelp;
      return line;
    } else if (arg == "--version") {
      line.action = WindowCommand::Action::ShowVersion;
      return line;
    } else if (arg.starts_with("--")) {
      return Refused("unknown option " + arg);
    } else if (TakesValue(arg)) {
      // When a value-taking option comes last, i moves past the end and the loop simply ends.
      ++i;  // Qt's option and its value
    }
  }
  // Counted after the whole scan, so "a b" is refused as "not 2" whether or not a and b exist.
  if (paths.size() > 1) return Refused("one folder or file at most, not " + std::to_string(paths.size()));
  if (paths.empty()) return line;
  struct stat st {};
  // stat follows symbolic links, so a link to a folder is taken as a folder.
  if (::stat(paths[0].c_str(), &st) != 0) return Refused("cannot open " + paths[0] + ": " + std::strerror(errno));
  // Anything else that exists, such as a FIFO, socket or device, is refused.
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return Refused(paths[0] + " is neither a folder nor a file");
  line.path = paths[0];
  return line;
}

std::string WindowHelpText() {
  return "Usage: kelvane [FOLDER | FILE]\n"
         "Opens the Kelvane window, which converts pictures between BMP files and ANI\n"
         "picture files (headerless little-endian RGB565). It loads PNG, JPEG, GIF and\n"
         "WebP files too.\n"
         "\n"
         "  FOLDER       open the window in FOLDER\n"
         "  FILE         open the window in FILE's folder, with FILE selected and loaded\n"
         "  -h, --help   show this help and exit\n"
         "  --version    show the version and exit\n"
         "\n"
         "Without an argument the window opens in the current folder. Qt's own options\n"
         "(-platform, -style, ...) are taken too. A path that does not exist ends the\n"
         "program with exit status 2. kelvane-convert converts from a shell.\n";
}

// KELVANE_VERSION must be a string literal, since it is pasted between the two literals at compile
// time.
std::string WindowVersionText() { return "kelvane (Kelvane) " KELVANE_VERSION "\n"; }

}  // namespace kelvane
