#pragma once
// The failures the program reports. Each carries the text the user sees; the text is
// built where the failure is known and never re-worded further up.

#include <stdexcept>
#include <string>

namespace kelvane {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed operation on a file of 2-byte records, with its numeric code
// (2 "File not found", 100 "Read beyond end of file", ...).
class InOutError : public Error {
 public:
  explicit InOutError(int code);
  int code() const noexcept { return code_; }
  static std::string MessageFor(int code);

 private:
  int code_;
};

// "Cannot open file %s"
class FileOpenError : public Error {
 public:
  explicit FileOpenError(const std::string& name);
};

// "Cannot create file %s"
class FileCreateError : public Error {
 public:
  explicit FileCreateError(const std::string& name);
};

// "Stream read error"
class StreamReadError : public Error {
 public:
  StreamReadError();
};

// "Stream write error"
class StreamWriteError : public Error {
 public:
  StreamWriteError();
};

// "Bitmap image is not valid"
class InvalidGraphic : public Error {
 public:
  InvalidGraphic();
};

// "Out of system resources"
class OutOfResources : public Error {
 public:
  OutOfResources();
};

}  // namespace kelvane
