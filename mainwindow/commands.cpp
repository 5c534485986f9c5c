#include "commands.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "application.h"
#include "file_list_box.h"
#include "file_names.h"
#include "picture_store.h"
#include "save_dialog.h"

namespace kelvane {

namespace {

// Keeps the picture that the store holds while it lives and puts it back when it ends,
// also when a conversion fails. The batch converts through the store, but the picture
// on show stays the one that the save commands and the zoom go on with.
class KeepLoadedPicture {
 public:
  KeepLoadedPicture() : width_(ImageWidth), height_(ImageHeight) {
    std::memcpy(cells_.get(), ImageBuf, sizeof ImageBuf);
  }
  ~KeepLoadedPicture() {
    std::memcpy(ImageBuf, cells_.get(), sizeof ImageBuf);
    ImageWidth = width_;
    ImageHeight = height_;
  }
  KeepLoadedPicture(const KeepLoadedPicture&) = delete;
  KeepLoadedPicture& operator=(const KeepLoadedPicture&) = delete;

 private:
  static constexpr std::size_t kCells = std::size_t(kStoreSize) * kStoreSize;
  std::unique_ptr<TColor[]> cells_ = std::make_unique<TColor[]>(kCells);
  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace

void SaveWithDialog(SaveDialog& dialog, const FileListBox& list, void (*writer)(const std::string&)) {
  dialog.Directory = list.Directory();
  if (!dialog.Execute()) return;
  writer(dialog.FileName);
}

void ConvertListedFiles(const FileListBox& list, Direction direction) {
  // The entries are opened in the list's own folder, whatever the process's current
  // folder is at the time.
  const std::string directory = list.Directory();
  const int count = list.Count();
  {
    const KeepLoadedPicture kept;
    for (int i = 0; i < count; ++i) {
      const std::string entry = list.Item(i);
      const std::string source = JoinPath(directory, entry);
      const std::string target = JoinPath(directory, OutputName(entry, direction));
      // Such an entry would be read with the wrong reader and written over itself.
      if (WritesOverSource(source, target)) continue;
      ConvertFile(source, target, direction);
    }
  }
  ShowMessage("Done !");
}

}  // namespace kelvane
