#include "byte_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "picture_file_error.h"

namespace kelvane {

ByteOutputFile::ByteOutputFile(std::string path) : path_(std::move(path)) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) throw SystemFailure(PictureFileError::Action::Write, path_, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw SystemFailure(PictureFileError::Action::Write, path_, err);
  }
  // Writes to a pipe or a device wait for it as they would on any other file.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  regular_ = S_ISREG(st.st_mode);
  buffer_.resize(kBufferBytes);
}

ByteOutputFile::~ByteOutputFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  if (regular_) ::unlink(path_.c_str());
}

void ByteOutputFile::Fail(int err) {
  ::close(fd_);
  fd_ = -1;
  if (regular_) ::unlink(path_.c_str());
  throw SystemFailure(PictureFileError::Action::Write, path_, err);
}

void ByteOutputFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes = bytes.subspan(n);
  }
}

void ByteOutputFile::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ByteOutputFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    done += std::size_t(n);
  }
  used_ = 0;
}

void ByteOutputFile::Finish() {
  Flush();
  const int fd = fd_;
  fd_ = -1;
  // A failed close can mean that written data was lost.
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    if (regular_) ::unlink(path_.c_str());
    throw SystemFailure(PictureFileError::Action::Write, path_, err);
  }
}

}  // namespace kelvane
