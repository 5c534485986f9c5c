#pragma once
// The file list of the file browser: bare names of the files in one directory that
// match a mask.

#include <QListWidget>
#include <string>

namespace kelvane {

class FileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FileListBox(QWidget* parent = nullptr);

  int Count() const;                    // number of entries
  std::string Item(int index) const;    // bare name of entry index (0-based), as bytes
  const std::string& Directory() const; // the listed directory, a full path
};

}  // namespace kelvane
