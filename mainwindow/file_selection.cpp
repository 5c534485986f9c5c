// Selecting a file in the file list: load it by its extension (".ani", ".bmp", ".png",
// ".jpg", ".jpeg", ".gif" or ".webp" in any letter case), show it and propose its names
// to the save dialogs.

#include "application.h"
#include "file_names.h"
#include "form1.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "store_load.h"

namespace kelvane {

void TForm1::FileListBox1DblClick() {
  const std::string path = FileListBox1->FileName();
  const FileFormat* format = StoreLoadableFormatOfName(path);
  if (format == nullptr) return;
  // A load that fails leaves the store as it was; the picture on show, and with it the
  // names proposed for saving it, stay those of the last picture loaded.
  shown_size_ = ConcerningFile(path, [&] { return LoadIntoStore(*format, path); });
  shown_kept_ = {ImageWidth, ImageHeight};
  shown_path_ = path;
  btnExport->setEnabled(true);
  const std::string name = ExtractFileName(path);
  SaveDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Ani).extension);
  SavePictureDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Bmp).extension);
  DrawImage();
}

}  // namespace kelvane
