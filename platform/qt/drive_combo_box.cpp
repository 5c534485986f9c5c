/*
 * Keeps a volume selector in step with a directory list in both directions. Each item shows a
 * volume root decoded for display and stores its bytes as item data. Follow runs on each
 * DirectoryChanged, records that directory as the last one visited on its volume and selects that
 * volume. Pick runs only through Dispatch when the user activates an item, and asks the list to
 * move. Until SetDirList is called, both return at once.
 */
#include "drive_combo_box.h"

#include "directory_list_box.h"
#include "directory_scan.h"
#include "dispatch.h"
#include "list_items.h"

namespace kelvane {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  SetVolumes(MountedVolumes());
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex in Follow, so
  // following the list never sends it somewhere.
  connect(this, &QComboBox::activated, this, [this](int index) { Dispatch([this, index] { Pick(index); }); });
}

void DriveComboBox::SetVolumes(const std::vector<std::string>& volumes) {
  volumes_ = volumes;
  last_visited_.clear();
  clear();
  for (const std::string& volume : volumes_) addItem(Displayed(volume), QByteArray::fromStdString(volume));
  // The new items are empty of history, so the list's directory is recorded again and its volume
  // selected.
  Follow();
}

void DriveComboBox::SetDirList(DirectoryListBox* list) {
  dir_list_ = list;
  connect(dir_list_, &DirectoryListBox::DirectoryChanged, this, &DriveComboBox::Follow);
  Follow();
}

std::string DriveComboBox::Drive() const { return currentData().toByteArray().toStdString(); }

void DriveComboBox::Follow() {
  if (dir_list_ == nullptr || dir_list_->Directory().empty()) return;
  const std::string& dir = dir_list_->Directory();
  // If that volume is not among the items, findData gives -1 and the selector shows no entry.
  const std::string volume = VolumeOf(dir, volumes_);
  last_visited_[volume] = dir;
  setCurrentIndex(findData(QByteArray::fromStdString(volume)));
}

void DriveComboBox::Pick(int index) {
  if (dir_list_ == nullptr || index < 0) return;
  const std::string volume = itemData(index).toByteArray().toStdString();
  // A volume not visited since the volumes were set falls back to its root path.
  const auto visited = last_visited_.find(volume);
  // When the directory cannot be entered the selector keeps showing the picked
  // volume, while the lists stay where they were.
  dir_list_->SetDirectory(visited != last_visited_.end() ? visited->second : volume);
}

}  // namespace kelvane
