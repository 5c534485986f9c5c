#pragma once
// The drive selector of the file browser: one entry per mounted volume, each a root
// path. It shows the volume that holds the directory list's directory; picking a volume
// moves the directory list to the directory last visited on it, else to its root.

#include <QComboBox>
#include <map>
#include <string>
#include <vector>

namespace kelvane {

class DirectoryListBox;

class DriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  // Lists the volumes mounted on this machine.
  explicit DriveComboBox(QWidget* parent = nullptr);

  // Lists the given volumes instead ("/" first), forgetting what was visited.
  void SetVolumes(const std::vector<std::string>& volumes);
  // The directory list this selector steers and follows.
  void SetDirList(DirectoryListBox* list);

  // The root path of the volume shown.
  std::string Drive() const;

 private:
  void Follow();
  void Pick(int index);

  std::vector<std::string> volumes_;
  std::map<std::string, std::string> last_visited_;  // volume -> directory
  DirectoryListBox* dir_list_ = nullptr;
};

}  // namespace kelvane
