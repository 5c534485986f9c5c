/*
 * Builds the messages for a picture file that is no valid file of its format or is too large, each
 * starting with the file's name. CheckPictureSize chooses between the two from the dimensions read
 * from a header.
 */
#include "picture_file_error.h"

#include "bitmap.h"

namespace kelvane {

PictureFileError PictureFileError::NotValid(const std::string& name, const std::string& format,
                                            const std::string& what) {
  return PictureFileError(name + ": not a valid " + format + " file: " + what);
}

PictureFileError PictureFileError::TooLarge(const std::string& name, const std::string& format, std::int64_t width,
                                            std::int64_t height) {
  // For example "a.png: PNG picture of 70000 x 10 pixels is larger than …", followed by the
  // bitmap's two limits.
  return PictureFileError(name + ": " + format + " picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels is larger than " +
                          std::to_string(Bitmap::kMaxDimension) + " x " + std::to_string(Bitmap::kMaxDimension) +
                          " or " + std::to_string(Bitmap::kMaxPixels) + " pixels");
}

void CheckPictureSize(const std::string& name, const std::string& format, std::int64_t width, std::int64_t height) {
  // A zero or negative side makes the file invalid, not too large. For example 0 x 10 gives "name:
  // not a valid PNG file: picture of 0 x 10 pixels".
  if (width <= 0 || height <= 0) {
    throw PictureFileError::NotValid(name, format,
                                     "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  // The product is reached only when both sides are within kMaxDimension, because || stops at the
  // first true test.
  if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension || width * height > Bitmap::kMaxPixels) {
    throw PictureFileError::TooLarge(name, format, width, height);
  }
}

}  // namespace kelvane
