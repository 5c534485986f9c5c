/*
 * Shows the open directory as an indented list of its path levels followed by its subdirectories,
 * each item holding its full path as bytes. Entering an item by double-click or Enter goes through
 * SetDirectory, which changes the current directory, rebuilds the list, signals, then moves a
 * linked file list along.
 */
#include "directory_list_box.h"

#include <QKeyEvent>

#include "directory_scan.h"
#include "dispatch.h"
#include "file_list_box.h"
#include "file_names.h"
#include "list_items.h"

namespace kelvane {

namespace {

// Each level of the path is indented one step further than its parent.
QString Indented(int level, const std::string& name) { return QString(level * 2, u' ') + Displayed(name); }

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Enter(item); });
}

void DirectoryListBox::SetDirectory(const std::string& dir) {
  // Setting the open directory again does nothing: no rebuild, no signal and no file-list update.
  if (dir == directory_) return;
  ChangeDirectory(dir);
  directory_ = dir;
  Rebuild();
  emit DirectoryChanged();
  if (file_list_ != nullptr) file_list_->SetDirectory(directory_);
}

void DirectoryListBox::Rebuild() {
  clear();
  const std::vector<std::string> levels = PathLevels(directory_);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // The first level is shown whole and deeper levels by their last name; level i is indented by
    // 2*i spaces.
    AddItem(*this, Indented(int(i), i == 0 ? levels[i] : ExtractFileName(levels[i])), levels[i], item_height_);
  }
  // The open directory is the highlighted entry.
  setCurrentRow(int(levels.size()) - 1);
  // Subdirectories sit one level deeper than the open directory, which the row set above keeps
  // highlighted.
  for (const std::string& name : ListSubdirectories(directory_)) {
    AddItem(*this, Indented(int(levels.size()), name), JoinPath(directory_, name), item_height_);
  }
}

void DirectoryListBox::Reread() {
  if (directory_.empty()) return;
  ChangeDirectory(directory_);
  const QListWidgetItem* highlighted = currentItem();
  const QByteArray kept = highlighted != nullptr ? highlighted->data(kBytesRole).toByteArray() : QByteArray();
  Rebuild();
  for (int i = 0; i < count(); ++i) {
    // The highlighted item is found again by its stored bytes; when none matches, the open
    // directory set by Rebuild stays highlighted.
    if (!kept.isNull() && item(i)->data(kBytesRole).toByteArray() == kept) setCurrentRow(i);
  }
}

void DirectoryListBox::Enter(const QListWidgetItem* item) {
  if (item == nullptr) return;
  const std::string path = BytesOf(*item);
  Dispatch([this, &path] { SetDirectory(path); });
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  // Return and keypad Enter enter the highlighted directory; every other key gets the list's own
  // handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Enter(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace kelvane
