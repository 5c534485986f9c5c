#include "file_descriptor.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {

bool FileDescriptor::Close() {
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0;
}

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Transfer ReadAll(int fd, std::span<std::uint8_t> bytes) {
  Transfer done;
  while (done.bytes < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done.bytes, bytes.size() - done.bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) done.error = errno;
    if (n <= 0) break;
    done.bytes += std::size_t(n);
  }
  return done;
}

Transfer ReadAllAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t at) {
  Transfer done;
  while (done.bytes < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done.bytes, bytes.size() - done.bytes, off_t(at + done.bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) done.error = errno;
    if (n <= 0) break;
    done.bytes += std::size_t(n);
  }
  return done;
}

Transfer WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  Transfer done;
  while (done.bytes < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done.bytes, bytes.size() - done.bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) done.error = errno;
    if (n <= 0) break;
    done.bytes += std::size_t(n);
  }
  return done;
}

Transfer WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t at) {
  Transfer done;
  while (done.bytes < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done.bytes, bytes.size() - done.bytes, off_t(at + done.bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) done.error = errno;
    if (n <= 0) break;
    done.bytes += std::size_t(n);
  }
  return done;
}

}  // namespace kelvane
