#pragma once
// The failure of a picture file in one of the formats read through a library: the file
// is no valid file of its format, or its picture is larger than the program reads. The
// text names the file and says what is wrong, e.g.
// "Cannot read photo.png: not a valid PNG file: IHDR: invalid width", as the firmware
// formats' readers word theirs.

#include <cstdint>
#include <string>

#include "errors.h"

namespace kelvane {

class PictureFormatError : public FileError {
 public:
  // "Cannot read NAME: REASON"
  PictureFormatError(std::string name, std::string reason);

  // "Cannot read NAME: not a valid FORMAT file: WHAT"
  static PictureFormatError NotValid(const std::string& name, const std::string& format, const std::string& what);
  // "Cannot read NAME: its FORMAT picture of W x H pixels is larger than 32768 x 32768 or
  // 67108864 pixels"
  static PictureFormatError TooLarge(const std::string& name, const std::string& format, std::int64_t width,
                                   std::int64_t height);
};

// Refuses a picture of these sides beyond the bitmap's limits, or of no pixels, before
// any pixel memory is taken. Throws PictureFormatError.
void CheckPictureSize(const std::string& name, const std::string& format, std::int64_t width, std::int64_t height);

}  // namespace kelvane
