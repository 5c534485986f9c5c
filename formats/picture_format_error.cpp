/*
 * Makes the errors for a picture file that is no valid file of its format, or whose picture
 * exceeds the bitmap's limits. The name and the reason are kept apart in the FileError, and
 * CannotReadText puts them together into its text. CheckPictureSize throws one of the two from a
 * header's width and height.
 */
#include "picture_format_error.h"

#include <utility>

#include "bitmap.h"

namespace kelvane {

// The name and the reason go in twice: once into the composed text, and once as separate values.
PictureFormatError::PictureFormatError(std::string name, std::string reason)
    : FileError(CannotReadText(name, reason), name, reason) {}

PictureFormatError PictureFormatError::NotValid(const std::string& name, const std::string& format,
                                            const std::string& what) {
  // For example NotValid(name, "PNG", "the file is empty") gives the reason "not a valid PNG file:
  // the file is empty".
  return PictureFormatError(name, "not a valid " + format + " file: " + what);
}

PictureFormatError PictureFormatError::TooLarge(const std::string& name, const std::string& format, std::int64_t width,
                                            std::int64_t height) {
  return PictureFormatError(name, "its " + format + " picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels is larger than " +
                          std::to_string(Bitmap::kMaxDimension) + " x " + std::to_string(Bitmap::kMaxDimension) +
                          " or " + std::to_string(Bitmap::kMaxPixels) + " pixels");
}

void CheckPictureSize(const std::string& name, const std::string& format, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) {
    // A side of zero or less is an invalid file, checked before size. For example 10 x -1 is never
    // reported as too large.
    throw PictureFormatError::NotValid(name, format,
                                     "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  // Each side must fit kMaxDimension, and the pixel count must fit kMaxPixels. The product is only
  // formed after both sides have passed.
  if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension || width * height > Bitmap::kMaxPixels) {
    throw PictureFormatError::TooLarge(name, format, width, height);
  }
}

}  // namespace kelvane
