#include "ani_file.h"

#include "picture_store.h"
#include "rgb565.h"
#include "word_file.h"

namespace kelvane {

void LoadANI(const std::string& name) {
  const Rgb565Tables& rgb = Rgb565();
  WordFile file(name);
  file.Reset();
  int column = 0;
  int row = 0;
  while (row < kAniMaxRows && !file.Eof()) {
    ImageBuf[column][row] = rgb.ColorOf(file.Read());
    if (++column == kAniRowWords) {
      column = 0;
      ++row;
    }
  }
  ImageHeight = row;
  ImageWidth = kAniRowWords;
  file.Close();
}

void SaveANI(const std::string& name) {
  const Rgb565Tables& rgb = Rgb565();
  WordFile file(name);
  file.Rewrite();
  for (int row = 0; row < ImageHeight; ++row) {
    for (int column = 0; column < ImageWidth; ++column) file.Write(rgb.WordOf(ImageBuf[column][row]));
  }
  file.Close();
}

}  // namespace kelvane
