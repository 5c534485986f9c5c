// Selecting a file in the file list: propose its names to the save dialogs, then load
// it by its extension and show it.

#include "ani_file.h"
#include "bmp_file.h"
#include "file_names.h"
#include "form1.h"

namespace kelvane {

void TForm1::FileListBox1DblClick() {
  const std::string path = FileListBox1->FileName();
  const std::string extension = UpperCase(ExtractFileExt(path));
  const std::string name = ExtractFileName(path);
  SaveDialog1->FileName = ChangeFileExt(name, ".ani");
  SavePictureDialog1->FileName = ChangeFileExt(name, ".bmp");
  if (extension == ".ANI") {
    LoadANI(path);
    DrawImage();
  }
  if (extension == ".BMP") {
    LoadBMP(path);
    DrawImage();
  }
}

}  // namespace kelvane
