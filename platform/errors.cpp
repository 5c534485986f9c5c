/*
 * Builds the fixed user-facing text of each failure type and hands it to Error, so every message
 * is settled where the failure is raised; InOutError turns its numeric code into that text.
 */
#include "errors.h"

#include <utility>

namespace kelvane {

std::string CannotReadText(const std::string& name, const std::string& reason) {
  return "Cannot read " + name + ": " + reason;
}

// MessageFor is static, so it can build the base message in the initializer, before code_ is set.
InOutError::InOutError(int code, int system_error) : Error(MessageFor(code), system_error), code_(code) {}

std::string InOutError::MessageFor(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return kDiskFullText;
    // Any other code is named by its number: 7 gives "I/O error 7".
    default: return "I/O error " + std::to_string(code);
  }
}

FileOpenError::FileOpenError(const std::string& name)
    : FileError("Cannot open file " + name, name, "Cannot open the file") {}
FileCreateError::FileCreateError(const std::string& name, int system_error)
    : Error("Cannot create file " + name, system_error) {}
StreamReadError::StreamReadError() : Error("Stream read error") {}
StreamWriteError::StreamWriteError(int system_error) : Error("Stream write error", system_error) {}
InvalidGraphic::InvalidGraphic(std::string reason) : Error("Bitmap image is not valid"), reason_(std::move(reason)) {}
OutOfResources::OutOfResources() : Error("Out of system resources") {}

}  // namespace kelvane
