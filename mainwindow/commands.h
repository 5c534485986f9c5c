#pragma once
// The save and batch commands behind the window's four buttons.

#include <string>

#include "conversion.h"

class QImage;

namespace kelvane {

class SaveDialog;
class FileListBox;

// The picture in the BMP file at path, for the picture save dialog's preview pane; a
// null image for a file the bitmap cannot read or an empty picture.
QImage BmpPreviewPicture(const std::string& path);

// Runs the dialog (opening in the list's directory unless it holds a full path); when
// the user confirms, writes the picture store with format's writer under the chosen
// name and returns true. A failure names the chosen file.
bool SaveWithDialog(SaveDialog& dialog, const FileListBox& list, const FileFormat& format);

// Converts every entry of the file list into target (ANI or BMP), each written beside
// its source under the name with target's extension, then shows "Done !". An entry
// named as a picture of another kind (PNG, JPEG, GIF, WebP) is read by its own reader,
// every other entry by the batch's (BatchSourceFormat). Entries whose output would be the
// entry's own file are skipped. The first failure ends the run and is thrown, naming the
// file read or written; what was written before it stays. The picture store holds
// afterwards what it held before, also after a failure.
void ConvertListedFiles(const FileListBox& list, const FileFormat& target);

// Writes the picture store to target with format's writer. An existing FIFO, socket or
// device is refused, without opening it, as a file the writer cannot create.
void WriteStore(const FileFormat& format, const std::string& target);

}  // namespace kelvane
