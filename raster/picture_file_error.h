#pragma once
// The failure of a reader or writer of the converter's firmware formats (raw RGB565,
// C header). The message names the file in words: "Cannot write logo.h: No space left
// on device", "Cannot read logo.raw: its 1001 bytes are not ...".

#include <cstddef>
#include <string>

#include "errors.h"

namespace kelvane {

class PictureFileError : public FileError {
 public:
  enum class Action { Read, Write };

  // system_error: the system's error number behind reason, when there is one.
  PictureFileError(Action action, std::string file, std::string reason, int system_error = 0);

  Action action() const { return action_; }

  // The same failure told of another name: for a caller that had the file written
  // under a staging name and reports it by the name the user gave.
  PictureFileError ForFile(std::string other) const {
    return PictureFileError(action_, std::move(other), reason(), system_error());
  }

 private:
  Action action_;
};

// The failure of a writer given a picture whose words do not fill its width x height.
PictureFileError SizeMismatch(const std::string& file, int width, int height, std::size_t words);

// The failure of a system call on file, with the system's words for errno err.
PictureFileError SystemFailure(PictureFileError::Action action, const std::string& file, int err);

}  // namespace kelvane
