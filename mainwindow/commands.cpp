#include "commands.h"

#include <sys/stat.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

#include "application.h"
#include "bitmap.h"
#include "errors.h"
#include "file_list_box.h"
#include "file_names.h"
#include "image_view.h"
#include "picture_store.h"
#include "save_dialog.h"
#include "store_loading.h"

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

// The run-time's code for a file it may not create or replace: "File access denied".
constexpr int kAccessDenied = 5;

// What format's writer says when it cannot create target.
[[noreturn]] void ThrowCannotCreate(const FileFormat& format, const std::string& target) {
  if (format.id == FormatId::Ani) throw InOutError(kAccessDenied);
  throw FileCreateError(target);
}

}  // namespace

void WriteStore(const FileFormat& format, const std::string& target) {
  // Opening a FIFO for writing waits for a reader, a device takes the bytes somewhere
  // else: a picture is written as a regular file only.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    ThrowCannotCreate(format, target);
  }
  format.save(target);
}

QImage BmpPreviewPicture(const std::string& path) {
  Bitmap bitmap;
  try {
    bitmap.LoadFromFile(path);
  } catch (const std::exception&) {
    return {};
  }
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return {};
  QImage picture(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      line[x] = ToQRgb(bitmap.Pixel(x, y));
    }
  }
  return picture;
}

bool SaveWithDialog(SaveDialog& dialog, const FileListBox& list, const FileFormat& format) {
  dialog.Directory = list.Directory();
  if (!dialog.Execute()) return false;
  const std::string target = dialog.FileName;
  ConcerningFile(target, [&] { WriteStore(format, target); });
  return true;
}

void ConvertListedFiles(const FileListBox& list, const FileFormat& format) {
  // The entries are opened in the list's own folder, whatever the process's current
  // folder is at the time.
  const std::string directory = list.Directory();
  const int count = list.Count();
  {
    const KeepLoadedPicture kept;
    for (int i = 0; i < count; ++i) {
      const std::string entry = list.Item(i);
      const std::string source = JoinPath(directory, entry);
      const std::string target = JoinPath(directory, OutputName(entry, format));
      // Such an entry would be read with the wrong reader and written over itself.
      if (WritesOverSource(source, target)) continue;
      const FileFormat* named = StoreLoadableFormatOfName(entry);
      ConcerningFile(source, [&] {
        if (named != nullptr && LoadedAtFullSize(*named)) {
          LoadIntoStore(*named, source);
        } else {
          BatchSourceFormat(format).load(source);
        }
      });
      ConcerningFile(target, [&] { WriteStore(format, target); });
    }
  }
  ShowMessage("Done !");
}

}  // namespace kelvane
