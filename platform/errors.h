#pragma once
// The failures the program reports. Each carries the text the user sees; the text is
// built where the failure is known and never re-worded further up.

#include <stdexcept>
#include <string>
#include <utility>

namespace kelvane {

// What a write that ran out of space says, wherever it is told.
inline constexpr char kDiskFullText[] = "Disk full";

// "Cannot read NAME: REASON": how every reader names the file it cannot read.
std::string CannotReadText(const std::string& name, const std::string& reason);

class Error : public std::runtime_error {
 public:
  // system_error: the system's error number behind the failure, when there is one. It
  // is not part of the message, which keeps the run-time's wording; a caller that says
  // more about a failure (the converter names the output and the cause) reads it.
  explicit Error(const std::string& message, int system_error = 0)
      : std::runtime_error(message), system_error_(system_error) {}
  int system_error() const noexcept { return system_error_; }

 private:
  int system_error_;
};

// A failure of one file that its message names: the name, and what the message says of
// the file after it, for a caller that names the file itself.
class FileError : public Error {
 public:
  FileError(const std::string& message, std::string file, std::string reason, int system_error = 0)
      : Error(message, system_error), file_(std::move(file)), reason_(std::move(reason)) {}
  const std::string& file() const noexcept { return file_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// A failed operation on a file of 2-byte records, with its numeric code
// (2 "File not found", 100 "Read beyond end of file", ...).
class InOutError : public Error {
 public:
  explicit InOutError(int code, int system_error = 0);
  int code() const noexcept { return code_; }
  static std::string MessageFor(int code);

 private:
  int code_;
};

// "Cannot open file %s"; its reason is "Cannot open the file".
class FileOpenError : public FileError {
 public:
  explicit FileOpenError(const std::string& name);
};

// "Cannot create file %s"
class FileCreateError : public Error {
 public:
  explicit FileCreateError(const std::string& name, int system_error = 0);
};

// "Stream read error"
class StreamReadError : public Error {
 public:
  StreamReadError();
};

// "Stream write error"
class StreamWriteError : public Error {
 public:
  explicit StreamWriteError(int system_error = 0);
};

// "Bitmap image is not valid". The reason says what is wrong with the file, for a
// caller that tells users more than the message ("compression 4 (RLE24) is not
// supported"); it is not part of the message.
class InvalidGraphic : public Error {
 public:
  explicit InvalidGraphic(std::string reason = {});
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// "Out of system resources"
class OutOfResources : public Error {
 public:
  OutOfResources();
};

}  // namespace kelvane
