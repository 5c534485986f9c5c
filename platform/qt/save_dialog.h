#pragma once
// The save dialogs: Qt's own file dialog (not the desktop's), set up like the classic
// save dialog with a filter list, a filter index counted from 1, a proposed file name
// and a default extension given as a pattern ("*.bmp").

#include <functional>
#include <string>

class QImage;
class QWidget;

namespace kelvane {

class SaveDialog {
 public:
  // The picture in the file at path (bytes) for a preview pane beside the file list, or
  // a null image when the file holds none to show.
  using PictureReader = std::function<QImage(const std::string& path)>;

  // With a reader, the dialog shows the picture in the file selected, and its size.
  explicit SaveDialog(QWidget* owner, PictureReader preview = {});
  virtual ~SaveDialog();

  // Shows the modal dialog; true when the user confirmed a name, which FileName then
  // holds as a full path.
  bool Execute();

  std::string FileName;    // bytes, as every file name here
  std::string Filter;      // "Caption|*.ext|Caption|*.*"
  int FilterIndex = 1;     // counted from 1
  std::string DefaultExt;  // "*.bmp"
  std::string Directory;   // the folder to open in when FileName holds no folder

 private:
  QWidget* owner_;
  PictureReader preview_;
};

}  // namespace kelvane
