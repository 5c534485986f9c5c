// The entry point: the command line, the application object, its title, the main
// window, the message loop.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app_icon.h"
#include "application.h"
#include "command_line.h"
#include "dispatch.h"
#include "file_names.h"
#include "form1.h"

namespace {

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "kelvane: %s\nTry 'kelvane --help' for more information.\n", problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const kelvane::WindowCommand line = kelvane::ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case kelvane::WindowCommand::Action::ShowHelp:
      std::fputs(kelvane::WindowHelpText().c_str(), stdout);
      return 0;
    case kelvane::WindowCommand::Action::ShowVersion:
      std::fputs(kelvane::WindowVersionText().c_str(), stdout);
      return 0;
    case kelvane::WindowCommand::Action::Refuse:
      return Refuse(line.problem);
    case kelvane::WindowCommand::Action::OpenWindow:
      break;
  }

  // The window opens in the folder it is to show: the lists read it once, at start.
  std::string file;
  if (!line.path.empty()) {
    struct stat st {};
    const bool folder = ::stat(line.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const std::string start = folder ? line.path : kelvane::ExtractFileDir(line.path);
    if (!folder) file = kelvane::ExtractFileName(line.path);
    if (::chdir(start.c_str()) != 0) return Refuse("cannot open " + start + ": " + std::strerror(errno));
  }

  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QString::fromUtf8(kelvane::kApplicationTitle));
  QApplication::setWindowIcon(kelvane::ApplicationIcon());
  // Lets a Wayland desktop match the window to the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvane"));
  kelvane::TForm1 form;
  kelvane::Form1 = &form;
  form.show();
  // The file is selected from the message loop, once the window shows, so that a file
  // that does not load is reported over the window.
  if (!file.empty()) {
    QTimer::singleShot(0, &form, [&form, &file] { kelvane::Dispatch([&form, &file] { form.SelectFile(file); }); });
  }
  app.exec();
  return 0;
}
