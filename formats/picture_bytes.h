#pragma once
// A picture file's bytes, read whole before a library decodes them, or a part at a time
// by a reader that learns from the first bytes how many the picture needs.

#include <cstdint>
#include <string>
#include <vector>

#include "file_descriptor.h"

namespace kelvane {

class PictureFile {
 public:
  // Throws FileOpenError when name cannot be opened or is no regular file (a folder).
  explicit PictureFile(const std::string& name);

  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }
  // Up to count bytes from offset at, fewer at the file's end; throws StreamReadError
  // when reading fails. Memory is taken for count bytes: callers bound it first.
  std::vector<std::uint8_t> Read(std::uint64_t at, std::size_t count) const;
  int fd() const { return file_.fd(); }

 private:
  FileDescriptor file_;
  std::uint64_t size_ = 0;
};

// Reads the regular file name whole. Throws FileOpenError when it cannot be opened or is
// no regular file (a folder), StreamReadError when reading fails.
std::vector<std::uint8_t> ReadPictureBytes(const std::string& name);

}  // namespace kelvane
