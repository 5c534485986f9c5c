// Selecting a file in the file list: load it by its extension (".ani", ".bmp", ".png",
// ".jpg", ".jpeg", ".gif", ".webp" or ".bin" in any letter case; ".raw" once the user has
// said how it is laid out), show it and propose its names to the save dialogs.

#include <optional>

#include "application.h"
#include "file_names.h"
#include "form1.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "raw_dialog.h"
#include "store_load.h"

namespace kelvane {

void TForm1::FileListBox1DblClick() {
  const std::string path = FileListBox1->FileName();
  const FileFormat* format = StoreLoadableFormatOfName(path);
  FormatSettings settings;
  if (format == nullptr) {
    if (!LoadedAfterAsking(path)) return;
    // Cancel loads nothing.
    const std::optional<FormatSettings> asked = AskRawFileSettings(this, path);
    if (!asked) return;
    settings = *asked;
    format = RawFileReader(settings);
    if (format == nullptr) {
      throw FileFailure(std::string("Raw files in ") + panel::InfoOf(settings.panel.format).name +
                            " cannot be read, only those in rgb565",
                        path);
    }
  }
  // A load that fails leaves the store as it was; the picture on show, and with it the
  // names proposed for saving it, stay those of the last picture loaded.
  shown_size_ = ConcerningFile(path, [&] { return LoadIntoStore(*format, path, settings); });
  shown_kept_ = {ImageWidth, ImageHeight};
  shown_path_ = path;
  shown_reading_ = SourceReadingOf(*format, settings);
  btnExport->setEnabled(true);
  const std::string name = ExtractFileName(path);
  SaveDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Ani).extension);
  SavePictureDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Bmp).extension);
  DrawImage();
}

}  // namespace kelvane
