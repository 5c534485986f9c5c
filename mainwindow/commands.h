#pragma once
// The save and batch commands behind the window's four buttons.

#include "conversion.h"

namespace kelvane {

class SaveDialog;
class FileListBox;

// Runs the dialog (opening in the list's directory unless it holds a full path); when
// the user confirms, writes the picture store with writer under the chosen name.
void SaveWithDialog(SaveDialog& dialog, const FileListBox& list, void (*writer)(const std::string&));

// Converts every entry of the file list in the given direction, then shows "Done !".
void ConvertListedFiles(const FileListBox& list, Direction direction);

}  // namespace kelvane
