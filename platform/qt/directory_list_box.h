#pragma once
// The directory list of the file browser: the path of its directory from "/" down, one
// entry per level, then the directory's subdirectories. A double click or Enter on an
// entry makes it the directory.

#include <QListWidget>
#include <string>

namespace kelvane {

class FileListBox;

class DirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit DirectoryListBox(QWidget* parent = nullptr);

  const std::string& Directory() const { return directory_; }
  // Makes dir the process's current directory and the list's directory, rebuilds the
  // entries and moves the linked file list there. The same directory again changes
  // nothing; one that cannot be entered throws and changes nothing.
  void SetDirectory(const std::string& dir);

  // Reads the directory again (made current first; one that has gone throws and
  // changes nothing), keeping the highlighted entry where it is still listed. The
  // linked file list is not read: it has its own Reread.
  void Reread();

  // The file list that follows this list's directory.
  void SetFileList(FileListBox* list) { file_list_ = list; }
  void SetItemHeight(int height) { item_height_ = height; }

 signals:
  void DirectoryChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Rebuild();
  void Enter(const QListWidgetItem* item);

  std::string directory_;
  FileListBox* file_list_ = nullptr;
  int item_height_ = 16;
};

}  // namespace kelvane
