/*
 * Writes a file through a 64 KiB buffer that Write fills and Flush empties with WriteAll, and
 * failures throw a PictureFileError naming the path. Until Finish has closed the descriptor, the
 * destructor and Fail remove the file when it is regular, so an unfinished output is deleted,
 * while a pipe or device at the path is never unlinked.
 */
#include "byte_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_descriptor.h"
#include "picture_file_error.h"

namespace kelvane {

ByteOutputFile::ByteOutputFile(std::string path) : path_(std::move(path)) {
  FileDescriptor file(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.ok()) throw SystemFailure(PictureFileError::Action::Write, path_, errno);
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) throw SystemFailure(PictureFileError::Action::Write, path_, errno);
  // Writes to a pipe or a device wait for it as they would on any other file.
  const int flags = ::fcntl(file.fd(), F_GETFL);
  if (flags >= 0) ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
  fd_ = std::move(file);
  // Decided once at open, so a FIFO or device given as the output is never removed on failure.
  regular_ = S_ISREG(st.st_mode);
  buffer_.resize(kBufferBytes);
}

ByteOutputFile::~ByteOutputFile() {
  if (!fd_.ok()) return;
  fd_.Reset();
  if (regular_) ::unlink(path_.c_str());
}

void ByteOutputFile::Fail(int err) {
  fd_.Reset();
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
  const Transfer written = WriteAll(fd_.fd(), std::span(buffer_).first(used_));
  if (written.error != 0) Fail(written.error);
  // A short write with no error code is reported as a full device.
  if (written.bytes != used_) Fail(ENOSPC);
  used_ = 0;
}

void ByteOutputFile::Finish() {
  Flush();
  // A failed close can mean that written data was lost.
  if (!fd_.Close() && errno != EINTR) {
    // errno is kept before unlink, which can overwrite it.
    const int err = errno;
    if (regular_) ::unlink(path_.c_str());
    throw SystemFailure(PictureFileError::Action::Write, path_, err);
  }
}

}  // namespace kelvane
