// Opening a folder or a file from outside the window: the command line's argument, a
// drop from a file manager; and F5, which reads the lists' folder again.

#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>

#include "directory_scan.h"
#include "dispatch.h"
#include "file_names.h"
#include "filter_combo_box.h"
#include "form1.h"

namespace kelvane {

namespace {

// path made absolute and tidy ("a/./b/" gives "/cwd/a/b"), as the lists show folders.
std::string AbsolutePath(const std::string& path) {
  std::string tidy = std::filesystem::absolute(path).lexically_normal().string();
  while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
  return tidy;
}

// The local path of the first item of a drag, when it is a file: URL of a folder or a
// file that exists; later items do not count.
std::optional<std::string> DroppedPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
  const std::string path = QFile::encodeName(urls.first().toLocalFile()).toStdString();
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
    return std::nullopt;
  }
  return path;
}

int RowOf(const FileListBox& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Item(i) == name) return i;
  }
  return -1;
}

}  // namespace

void TForm1::OpenPath(const std::string& path) {
  const std::string absolute = AbsolutePath(path);
  struct stat st {};
  if (::stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    DirectoryListBox1->SetDirectory(absolute);
    return;
  }
  DirectoryListBox1->SetDirectory(ExtractFileDir(absolute));
  SelectFile(ExtractFileName(absolute));
}

void TForm1::SelectFile(const std::string& name) {
  int row = RowOf(*FileListBox1, name);
  for (int entry = 0; row < 0 && entry < FilterComboBox1->count(); ++entry) {
    const std::string mask = FilterComboBox1->itemData(entry).toByteArray().toStdString();
    if (!MatchesMask(name, mask)) continue;
    FilterComboBox1->setCurrentIndex(entry);
    FileListBox1->SetMask(mask);
    row = RowOf(*FileListBox1, name);
  }
  // A hidden file is never listed: its folder is open, nothing is selected.
  if (row < 0) return;
  FileListBox1->scrollToItem(FileListBox1->item(row));
  FileListBox1->setFocus(Qt::OtherFocusReason);
  if (FileListBox1->item(row)->isSelected()) {
    // Selecting it again would change nothing, so the click's work runs by itself.
    FileListBox1DblClick();
  } else {
    FileListBox1->setCurrentRow(row);
  }
}

void TForm1::Reread() {
  DirectoryListBox1->Reread();
  FileListBox1->Reread();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedPath(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<std::string> path = DroppedPath(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  Dispatch([this, &path] { OpenPath(*path); });
}

}  // namespace kelvane
