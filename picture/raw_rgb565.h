#pragma once
// Raw RGB565 files: the picture's words and nothing else, rows from the top, each
// row as wide as the picture, in either byte order. The file holds no size; a reader
// is told the width, and the height follows from the file's size.

#include <cstdint>
#include <span>
#include <string>

#include "file_descriptor.h"
#include "picture_limits.h"
#include "rgb565_picture.h"

namespace kelvane {

// Writes width * height words, 2 bytes each, creating the file or emptying an existing
// one. Throws PictureFileError naming path; a regular file is then removed.
void WriteRawRgb565(const Rgb565Picture& picture, const std::string& path, ByteOrder order);

// What a reader does with words after the last whole row.
enum class PartRow {
  Refused,  // the file fails: a raw file is a whole number of rows
  LeftOut,  // they are not read, as an ANI file's incomplete last row is outside its extent
};

// Reads a raw file of rows of width words. Only a regular file is read. An empty file
// gives a picture width x 0 (as an empty ANI file loads as 128 x 0). Throws
// PictureFileError naming path when the file cannot be opened or read, is not a
// regular file, is not a whole number of rows (with PartRow::LeftOut: of words), or
// would give a picture beyond the limits above (checked before any pixel memory is
// taken), and when width is outside 1 to kMaxPictureSide.
Rgb565Picture ReadRawRgb565(const std::string& path, int width, ByteOrder order,
                            PartRow part_row = PartRow::Refused);

// The same reader a run of rows at a time: opening checks the file as ReadRawRgb565
// does and fails the same way, before any row is read.
class RawRgb565Rows {
 public:
  RawRgb565Rows(const std::string& path, int width, ByteOrder order, PartRow part_row = PartRow::Refused);
  int width() const { return width_; }
  int height() const { return height_; }
  // Reads the next words.size() / width rows (a whole number of them, no more than
  // are left) into words, in the CPU's order. Throws PictureFileError naming the file.
  void Read(std::span<std::uint16_t> words);

 private:
  std::string path_;
  FileDescriptor input_;
  ByteOrder order_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace kelvane
