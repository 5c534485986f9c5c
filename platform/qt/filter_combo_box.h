#pragma once
// The filter selector of the file browser: a drop-down list of captions, each with a
// mask; picking one sets the linked file list's mask.

#include <QComboBox>
#include <string>

namespace kelvane {

class FileListBox;

class FilterComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit FilterComboBox(QWidget* parent = nullptr);

  // "Caption|mask|Caption|mask...": one entry per pair, the first one shown.
  void SetFilter(const std::string& filter);
  void SetFileList(FileListBox* list) { file_list_ = list; }

  // The mask of the entry shown.
  std::string Mask() const;

 private:
  FileListBox* file_list_ = nullptr;
};

}  // namespace kelvane
