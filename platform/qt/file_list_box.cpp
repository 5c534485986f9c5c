/*
 * Lists the names that ListFiles gives for one directory and the current mask, each item keeping
 * its name as bytes. SetDirectory, SetMask and Reread all refill through ReadInto, which makes the
 * directory current before listing. The filling_ flag is raised around every selection change made
 * by code, so only the user's own selections turn into Click.
 */
#include "file_list_box.h"

#include <QMouseEvent>
#include <optional>

#include "directory_scan.h"
#include "file_names.h"
#include "list_items.h"

namespace kelvane {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    // Refills and Reread's restored selection happen with filling_ set, so they emit no Click.
    if (!filling_) emit Click();
  });
}

int FileListBox::Count() const { return count(); }

// index must lie in [0, Count()).
std::string FileListBox::Item(int index) const { return BytesOf(*item(index)); }

const std::string& FileListBox::Directory() const { return directory_; }

std::string FileListBox::FileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return {};
  return JoinPath(directory_, BytesOf(*selected.first()));
}

void FileListBox::SetMask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  // Before the list has a directory there is nothing to read.
  if (!directory_.empty()) ReadInto(directory_);
}

void FileListBox::SetDirectory(const std::string& dir) {
  // An unchanged directory is not read again; Reread refreshes it.
  if (dir == directory_) return;
  ReadInto(dir);
}

void FileListBox::Reread() {
  if (directory_.empty()) return;
  const QList<QListWidgetItem*> selected = selectedItems();
  // The selected name is taken before the refill clears the items.
  const std::optional<std::string> kept =
      selected.isEmpty() ? std::nullopt : std::optional<std::string>(BytesOf(*selected.first()));
  ReadInto(directory_);
  if (!kept) return;
  // Names are compared as bytes: two names that both show as replacement characters still match
  // only themselves.
  for (int i = 0; i < count(); ++i) {
    if (BytesOf(*item(i)) != *kept) continue;
    filling_ = true;
    setCurrentRow(i);
    filling_ = false;
    scrollToItem(item(i));
    break;
  }
}

void FileListBox::ReadInto(const std::string& dir) {
  ChangeDirectory(dir);
  // Listing may fail; it happens before anything changes, so the list keeps its entries.
  const auto names = ListFiles(dir, mask_);
  // Set only after listing has succeeded.
  directory_ = dir;
  filling_ = true;
  clear();
  for (const std::string& name : names) AddItem(*this, Displayed(name), name, item_height_);
  // A fresh listing starts with nothing selected, so nothing loads until the user picks an entry.
  setCurrentRow(-1);
  filling_ = false;
}

// A press below the last entry neither selects nor clears anything.
void FileListBox::mousePressEvent(QMouseEvent* event) {
  if (indexAt(event->position().toPoint()).isValid()) {
    QListWidget::mousePressEvent(event);
  } else {
    // Focus still moves here, so keys then act on this list.
    setFocus(Qt::MouseFocusReason);
  }
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (indexAt(event->position().toPoint()).isValid()) QListWidget::mouseDoubleClickEvent(event);
  // Sent for any left double click, even below the last entry.
  if (event->button() == Qt::LeftButton) emit DblClick();
}

}  // namespace kelvane
