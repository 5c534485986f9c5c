#pragma once
// A file written from bytes, for the writers of the converter's firmware formats.
// Opening creates the file or empties an existing one; every failure throws
// PictureFileError naming the file. A regular file that is not finished (a failed
// write, an exception in the caller) is removed, so no cut-short output stays behind.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_descriptor.h"

namespace kelvane {

class ByteOutputFile {
 public:
  // Opens without waiting: a FIFO with no reader fails at once instead of hanging.
  explicit ByteOutputFile(std::string path);
  ~ByteOutputFile();
  ByteOutputFile(const ByteOutputFile&) = delete;
  ByteOutputFile& operator=(const ByteOutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  // Writes what is buffered and closes; a failure of either is reported.
  void Finish();

 private:
  void Flush();
  [[noreturn]] void Fail(int err);

  static constexpr std::size_t kBufferBytes = 64 * 1024;

  std::string path_;
  FileDescriptor fd_;
  bool regular_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

}  // namespace kelvane
