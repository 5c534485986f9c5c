/*
 * Builds PictureFileError values. MessageOf words a read failure through the shared
 * CannotReadText, and a write failure as "Cannot write FILE: REASON". SystemFailure takes its
 * reason from strerror and keeps the error number. SizeMismatch words a picture that its words do
 * not fill, with no error number.
 */
#include "picture_file_error.h"

#include <cstring>

namespace kelvane {

namespace {

std::string MessageOf(PictureFileError::Action action, const std::string& file, const std::string& reason) {
  return action == PictureFileError::Action::Read ? CannotReadText(file, reason) : "Cannot write " + file + ": " + reason;
}

}  // namespace

PictureFileError::PictureFileError(Action action, std::string file, std::string reason, int system_error)
    : FileError(MessageOf(action, file, reason), file, reason, system_error), action_(action) {}

PictureFileError SystemFailure(PictureFileError::Action action, const std::string& file, int err) {
  return PictureFileError(action, file, std::strerror(err), err);
}

// For example, 2 x 3 pixels with 5 words gives "a picture of 2 x 3 pixels came with 5 words".
PictureFileError SizeMismatch(const std::string& file, int width, int height, std::size_t words) {
  return PictureFileError(PictureFileError::Action::Write, file,
                          "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels came with " + std::to_string(words) + " words");
}

}  // namespace kelvane
