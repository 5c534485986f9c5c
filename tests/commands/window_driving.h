#pragma once
// Driving the main window as a user would, for the tests of its commands.

#include <QString>
#include <map>
#include <memory>
#include <string>

#include "form1.h"
#include "test_support.h"

namespace kelvane::test {

using Files = std::map<std::string, Bytes>;

void WriteFiles(const TempDir& dir, const Files& files);

// The window as the run command opens it: started in the folder it is to show, as on a
// first run (nothing remembered).
std::unique_ptr<TForm1> OpenWindowIn(const TempDir& dir);

// Clicks the entry name in the window's file list; false when it is not listed.
bool ClickEntry(TForm1& form, const QString& name);

}  // namespace kelvane::test
