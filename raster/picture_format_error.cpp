/*
 * Builds the errors of picture formats read through a library, each worded "Cannot read NAME:
 * REASON" by CannotReadText. CheckPictureSize checks the sides a file claims before any pixel
 * memory is taken.
 */
#include "picture_format_error.h"

#include <utility>

#include "picture_limits.h"

namespace kelvane {

PictureFormatError::PictureFormatError(std::string name, std::string reason)
    : FileError(CannotReadText(name, reason), name, reason) {}

PictureFormatError PictureFormatError::NotValid(const std::string& name, const std::string& format,
                                            const std::string& what) {
  return PictureFormatError(name, "not a valid " + format + " file: " + what);
}

PictureFormatError PictureFormatError::TooLarge(const std::string& name, const std::string& format, std::int64_t width,
                                            std::int64_t height) {
  return PictureFormatError(name, "its " + format + " picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels is larger than " +
                          std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) +
                          " or " + std::to_string(kMaxPicturePixels) + " pixels");
}

void CheckPictureSize(const std::string& name, const std::string& format, std::int64_t width, std::int64_t height) {
  // Zero or negative sides make the file not valid rather than too large: 0 x 10 gives "not a
  // valid FORMAT file: picture of 0 x 10 pixels".
  if (width <= 0 || height <= 0) {
    throw PictureFormatError::NotValid(name, format,
                                     "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  // The product is only reached once both sides are at most 32768, so it stays far inside int64.
  // For example, 10000 x 8000 is 80,000,000, over 67,108,864, and is refused though each side
  // fits.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    throw PictureFormatError::TooLarge(name, format, width, height);
  }
}

}  // namespace kelvane
