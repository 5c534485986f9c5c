/*
 * Wraps the POSIX descriptor calls: FileDescriptor owns one descriptor, the four transfer loops
 * move a span whole and report how far they got, and OpenFile opens a name once and takes its
 * identity, type and size from that descriptor through fstat.
 */
#include "file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelvane {

bool FileDescriptor::Close() {
  // The descriptor is given up before close is called, so even a failed close leaves nothing for
  // the destructor to close again.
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
    // An interrupted read is retried; a failure records errno and stops, and a read of 0 (end of
    // file) stops with error 0. Asking for 10 bytes and getting 4 then 6 ends with bytes 10.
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
    // Each continuation reads at at plus the bytes already taken, so a short read resumes where it
    // stopped.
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

OpenFile::OpenFile(std::string name) : name_(std::move(name)) {
  fd_.Reset(::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd_.ok()) {
    error_ = errno;
    // The name is looked up again, so id_ gives the file it stands for now although it could not
    // be opened.
    if (::stat(name_.c_str(), &st) == 0) id_ = FileId::Of(st);
    return;
  }
  if (::fstat(fd_.fd(), &st) != 0) {
    error_ = errno;
    fd_.Reset();
    return;
  }
  id_ = FileId::Of(st);
  regular_ = S_ISREG(st.st_mode);
  size_ = std::uint64_t(st.st_size);
  // O_NONBLOCK changes nothing for the reads of a regular file; it stays set.
}

Transfer OpenFile::ReadStart(std::span<std::uint8_t> into) const {
  // A size of 0 may be a file that the system makes up as it is read (/proc): read to
  // its end.
  if (size_ != 0 && size_ < into.size()) into = into.first(std::size_t(size_));
  return ReadAllAt(fd_.fd(), into, 0);
}

}  // namespace kelvane
