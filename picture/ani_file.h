#pragma once
// ANI picture files: headerless runs of little-endian RGB565 words, rows from the top.
// The reader cuts the words into rows of 128; the writer writes rows of ImageWidth.

#include <string>

#include "rgb565_picture.h"

namespace kelvane {

// Words a row holds on reading, and the most rows the picture store takes.
constexpr int kAniRowWords = 128;
constexpr int kAniMaxRows = 256;

// Reads the file into the picture store: extent 128 x (complete rows). Words beyond
// 256 rows are not read. Throws InOutError; after a failed read the cells of the words
// read so far are assigned and the extent is unchanged.
void LoadANI(const std::string& name);

// Writes the store's extent, row by row, creating or emptying the file. Throws InOutError.
void SaveANI(const std::string& name);

// The converter's form, without the store: the file cut into rows of row_words words
// (128 as LoadANI cuts it, or the width the user gives), an incomplete last row left
// out, but every whole row, not only the first 256 the store holds, up to 32,768 rows
// (the BMP reader's limit; a file of 8 MiB at 128 words a row). Throws
// PictureFileError naming the file: it cannot be read, is no regular file, has an odd
// number of bytes (LoadANI fails there too) or more rows than that.
FullPicture ReadAniPicture(const std::string& name, int row_words = kAniRowWords);

// The picture's words (Rgb565Picture) as an ANI file: rows as wide as the picture,
// little-endian, as SaveANI writes the store. Throws PictureFileError naming the file.
void WriteAniWords(const Rgb565Picture& words, const std::string& name);

}  // namespace kelvane
