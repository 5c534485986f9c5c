#pragma once
// An open file descriptor that closes itself, and the one loop that reads or writes a
// descriptor's bytes whole: interrupted calls are made again, short ones continued.
// Each caller turns a Transfer into its own error; nothing here throws.

#include <sys/stat.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// Which file a name or a descriptor stands for: its device and inode. Two names of one
// file (links, hard links, a folder reached two ways) give one identity.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  static FileId Of(const struct stat& st) { return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}; }
  auto operator<=>(const FileId&) const = default;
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

namespace kelvane {

// A file opened once by name for reading, without waiting (a FIFO opens at once and is
// then found to be no regular file), with what the open file says of itself. Its owner
// tells its format from its first bytes, checks its identity and reads it, all through
// the one descriptor, so that what is read is the file that was checked.
class OpenFile {
 public:
  explicit OpenFile(std::string name);
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const std::string& name() const { return name_; }
  // The system's error number of the failed open (ENOENT: no such file, or a link that
  // leads nowhere); 0 when the file is open.
  int error() const { return error_; }
  // Open, and a regular file: only such a file is read through the descriptor.
  bool regular() const { return regular_; }
  // The file the name stood for when it was opened; when it could not be opened, the one
  // the name stands for now, if any.
  std::optional<FileId> id() const { return id_; }
  // The descriptor, for positioned reads (which leave its position alone); -1 when the
  // file is not open.
  int fd() const { return fd_.fd(); }
  // Reads the file's first bytes into into, from its start, until into is full or the
  // file ends; a regular file is taken to end at the size it had when it was opened, so
  // that a file shorter than into takes one read. Only for a regular file.
  Transfer ReadStart(std::span<std::uint8_t> into) const;

 private:
  std::string name_;
  FileDescriptor fd_;
  int error_ = 0;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  std::optional<FileId> id_;
};

}  // namespace kelvane
