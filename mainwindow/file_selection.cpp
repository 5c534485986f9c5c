// Selecting a file in the file list: propose its names to the save dialogs, then load
// it by its extension (".ani" or ".bmp" in any letter case) and show it.

#include "file_names.h"
#include "form1.h"
#include "picture_formats.h"

namespace kelvane {

void TForm1::FileListBox1DblClick() {
  const std::string path = FileListBox1->FileName();
  const std::string name = ExtractFileName(path);
  SaveDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Ani).extension);
  SavePictureDialog1->FileName = ChangeFileExt(name, FormatOf(FormatId::Bmp).extension);
  if (const FileFormat* format = StoreFormatOfName(path)) {
    format->load(path);
    DrawImage();
  }
}

}  // namespace kelvane
