#pragma once
// The save and batch commands behind the window's four buttons.

#include <string>

#include "conversion.h"

namespace kelvane {

class SaveDialog;
class FileListBox;

// Runs the dialog (opening in the list's directory unless it holds a full path); when
// the user confirms, writes the picture store with writer under the chosen name.
void SaveWithDialog(SaveDialog& dialog, const FileListBox& list, void (*writer)(const std::string&));

// Converts every entry of the file list in the given direction, each written beside
// its source under the name with the direction's extension, then shows "Done !".
// Entries whose output would be the entry's own file are skipped. The first failure
// ends the run and is thrown; what was written before it stays. The picture store holds
// afterwards what it held before, also after a failure.
void ConvertListedFiles(const FileListBox& list, Direction direction);

}  // namespace kelvane
