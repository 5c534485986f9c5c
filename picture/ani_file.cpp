/*
 * Moves pictures between ANI files and the picture store ImageBuf in bands of kStoreBandRows rows,
 * converting each word with the shared Rgb565 tables, and hands the converter the same files as
 * whole pictures through the raw RGB565 reader and writer.
 */
#include "ani_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "picture_store.h"
#include "raw_rgb565.h"
#include "rgb565.h"
#include "word_file.h"

namespace kelvane {

void LoadANI(const std::string& name) {
  const Rgb565Tables& rgb = Rgb565();
  WordFile file(name);
  file.Reset();
  std::array<std::uint16_t, kStoreBandRows * kAniRowWords> band;
  int rows = 0;
  for (int top = 0; top < kAniMaxRows; top += kStoreBandRows) {
    const std::size_t n = file.ReadWords(band);
    for (int column = 0; column < kAniRowWords; ++column) {
      // Word i of a band lies in column i % 128 and row top + i / 128, so a cut-short last row
      // still has its words stored, though the row count leaves that row out.
      for (std::size_t i = std::size_t(column), row = std::size_t(top); i < n; i += kAniRowWords, ++row) {
        ImageBuf[column][row] = rgb.ColorOf(band[i]);
      }
    }
    // Only whole rows count: a band of 300 words adds 2 rows.
    rows += int(n / kAniRowWords);
    if (n < band.size()) {
      // The file ended inside this band; an odd last byte fails the read of its word.
      if (!file.Eof()) file.Read();
      break;
    }
  }
  ImageHeight = rows;
  ImageWidth = kAniRowWords;
  file.Close();
}

void SaveANI(const std::string& name) {
  const Rgb565Tables& rgb = Rgb565();
  WordFile file(name);
  file.Rewrite();
  const int width = ImageWidth;
  std::array<std::uint16_t, kStoreBandRows * kStoreSize> band;
  for (int top = 0; top < ImageHeight; top += kStoreBandRows) {
    const int rows = std::min(kStoreBandRows, ImageHeight - top);
    for (int column = 0; column < width; ++column) {
      // The band holds rows of width words, so a last band of fewer rows writes only its first
      // rows * width words.
      for (int r = 0; r < rows; ++r) band[std::size_t(r * width + column)] = rgb.WordOf(ImageBuf[column][top + r]);
    }
    file.WriteWords(std::span(band).first(std::size_t(rows * width)));
  }
  file.Close();
}

FullPicture ReadAniPicture(const std::string& name, int row_words) {
  return ColorsOf(ReadRawRgb565(name, row_words, ByteOrder::Little, PartRow::LeftOut));
}

void WriteAniWords(const Rgb565Picture& words, const std::string& name) {
  WriteRawRgb565(words, name, ByteOrder::Little);
}

}  // namespace kelvane
