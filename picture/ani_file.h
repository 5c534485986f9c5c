#pragma once
// ANI picture files: headerless runs of little-endian RGB565 words, rows from the top.
// The reader cuts the words into rows of 128; the writer writes rows of ImageWidth.

#include <string>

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

}  // namespace kelvane
