#pragma once
// An open file descriptor that closes itself, and the one loop that reads or writes a
// descriptor's bytes whole: interrupted calls are made again, short ones continued.
// Each caller turns a Transfer into its own error; nothing here throws.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace kelvane {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes fd, which may be -1 for a failed open (errno is left as open() set it).
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }

  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and tells whether the system reported success, with errno set when it
  // did not (a failed close may mean written data was lost).
  bool Close();
  // Closes the descriptor held, if any, without a word, and holds fd instead.
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// How far a read or a write went: the bytes moved, and the system's error number of
// the call that failed, or 0 when none failed.
struct Transfer {
  std::size_t bytes = 0;
  int error = 0;
};

// Reads into bytes until they are full, the file ends (fewer bytes, error 0) or a read
// fails.
Transfer ReadAll(int fd, std::span<std::uint8_t> bytes);
// The same from the file's byte at, leaving the file position alone.
Transfer ReadAllAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t at);
// Writes every byte, until a write fails or one writes nothing (fewer bytes, error 0);
// each caller says what a write that makes no progress means to its user.
Transfer WriteAll(int fd, std::span<const std::uint8_t> bytes);
// The same from the file's byte at, leaving the file position alone.
Transfer WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t at);

}  // namespace kelvane
