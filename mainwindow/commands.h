#pragma once
// The save and batch commands behind the window's four buttons.

#include <string>
#include <vector>

#include "conversion.h"

class QImage;
class QWidget;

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

// "Save All": converts every entry of the file list into target (ANI or BMP), each
// written beside its source under its name with target's extension, by the converter's
// jobs with their rules: each entry read by its first bytes (an ANI file by its name), an
// output that would be its source or that two entries would both write not written, an
// existing picture never replaced. Before any other existing file is replaced a question
// names them: replace them, skip them or cancel (nothing written). The files are
// converted side by side off the window's thread, with a progress dialog whose Cancel
// stops after the files being written, each whole or not written. A failing file does
// not stop the others. Ends with a box that says what became of every file: "Done !"
// when none failed. The picture store is not touched.
void SaveAllListed(QWidget* owner, const FileListBox& list, const FileFormat& target);

// The export panel's Export: runs kelvane-convert's arguments for one source and its -o
// output through the converter's job, off the window's thread with a progress dialog,
// with every rule of its outputs (force: the user has agreed to replace the file there).
// Returns the output written; throws FileFailure of the output when it fails or is
// skipped (the source itself, a file that is kept), in the converter's words.
std::string ExportWithArguments(QWidget* owner, const std::vector<std::string>& arguments, bool force);

// Writes the picture store to target with format's writer, whole or not at all: an
// existing file is replaced in one step once the new one is written. An existing FIFO,
// socket or device is refused, without opening it, as a file the writer cannot create;
// a folder, a file that may not be written or a folder that takes no new file fail with
// the writer's own message.
void WriteStore(const FileFormat& format, const std::string& target);

}  // namespace kelvane
