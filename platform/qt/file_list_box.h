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

  // The full path of the selected entry, with exactly one "/" between directory and
  // name; "" when no entry is selected.
  std::string FileName() const;

  const std::string& Mask() const { return mask_; }
  // A different mask reads the directory again.
  void SetMask(const std::string& mask);
  // A different directory is made current and read.
  void SetDirectory(const std::string& dir);

  // Reads the directory again with the same mask. The selected entry stays selected
  // when it is still there, without a Click: nothing is loaded.
  void Reread();

  void SetItemHeight(int height) { item_height_ = height; }

 signals:
  void Click();     // the user selected an entry, with the mouse or the keyboard
  void DblClick();  // a double click in the list

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ReadInto(const std::string& dir);

  std::string directory_;
  std::string mask_ = "*.*";
  int item_height_ = 13;
  bool filling_ = false;  // selection changes while the list is refilled are not the user's
};

}  // namespace kelvane
