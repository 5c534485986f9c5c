#include "word_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "file_descriptor.h"
#include "file_names.h"

namespace kelvane {

namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;  // reported as "Invalid filename"
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kNotOpen = 103;  // "I/O error 103": an operation on a closed file

// A file that may grow no further (no space, quota, size limit) is a full disk to the user.
int WriteErrorCode(int err) { return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? kDiskFull : err; }

}  // namespace

int OpenErrorCode(int err, const std::string& name, bool creating) {
  switch (err) {
    case ENOENT:
      // A missing file and a missing folder on its path look alike to open(); tell them
      // apart by the folder. Creating can only fail this way for a missing folder.
      if (creating) return kPathNotFound;
      return IsDirectory(ExtractFileDir(name)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return err;
  }
}

WordFile::WordFile(std::string name) : name_(std::move(name)) {}

WordFile::~WordFile() = default;

void WordFile::RequireOpen() const {
  if (!fd_.ok()) throw InOutError(kNotOpen);
}

void WordFile::Reset() {
  Close();
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come. Only a
  // regular file is a picture file: the run-time refuses a folder, a FIFO, a socket or
  // a device as it refuses any name it cannot open as a file, with "File access denied".
  FileDescriptor file(::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.ok()) {
    const int err = errno;
    // A socket, or a device with nothing behind it, refuses open() itself.
    if (err == ENXIO || err == ENODEV) throw InOutError(kAccessDenied, err);
    throw InOutError(OpenErrorCode(err, name_, false), err);
  }
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EACCES;
    throw InOutError(err == EACCES ? kAccessDenied : err, err);
  }
  // Reads of a regular file never wait anyway; clear the flag so that they stay plain.
  ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
  fd_ = std::move(file);
  writing_ = false;
  buffer_.resize(kBufferBytes);
  begin_ = end_ = 0;
}

void WordFile::Rewrite() {
  Close();
  FileDescriptor file(::open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.ok()) {
    const int err = errno;
    throw InOutError(OpenErrorCode(err, name_, true), err);
  }
  fd_ = std::move(file);
  writing_ = true;
  buffer_.resize(kBufferBytes);
  begin_ = end_ = 0;
}

void WordFile::Fill() {
  // Keep an odd byte left over from the previous block in front of the new ones.
  const std::size_t left = end_ - begin_;
  if (left > 0 && begin_ > 0) buffer_[0] = buffer_[begin_];
  begin_ = 0;
  end_ = left;
  const Transfer read = ReadAll(fd_.fd(), std::span(buffer_).subspan(end_));
  end_ += read.bytes;
  if (read.error != 0) throw InOutError(read.error, read.error);
}

bool WordFile::Eof() {
  RequireOpen();
  if (writing_) return true;  // a file just rewritten is positioned at its end
  if (begin_ < end_) return false;
  Fill();
  return begin_ == end_;
}

std::uint16_t WordFile::Read() {
  RequireOpen();
  if (writing_) throw InOutError(kReadBeyondEnd);
  if (end_ - begin_ < 2) {
    Fill();
    if (end_ - begin_ < 2) {
      begin_ = end_;  // the short read consumed what was left
      throw InOutError(kReadBeyondEnd);
    }
  }
  const std::uint16_t word = std::uint16_t(buffer_[begin_] | (buffer_[begin_ + 1] << 8));
  begin_ += 2;
  return word;
}

void WordFile::Write(std::uint16_t word) {
  RequireOpen();
  if (!writing_) throw InOutError(kAccessDenied);  // opened by Reset, for reading only
  if (end_ + 2 > buffer_.size()) Flush();
  buffer_[end_] = std::uint8_t(word);
  buffer_[end_ + 1] = std::uint8_t(word >> 8);
  end_ += 2;
}

std::size_t WordFile::ReadWords(std::span<std::uint16_t> words) {
  RequireOpen();
  if (writing_) return 0;
  std::size_t done = 0;
  while (done < words.size()) {
    if (end_ - begin_ < 2) {
      Fill();
      if (end_ - begin_ < 2) break;
    }
    const std::size_t n = std::min(words.size() - done, (end_ - begin_) / 2);
    const unsigned char* bytes = buffer_.data() + begin_;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(words.data() + done, bytes, 2 * n);
    } else {
      for (std::size_t i = 0; i < n; ++i) words[done + i] = std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    begin_ += 2 * n;
    done += n;
  }
  return done;
}

void WordFile::WriteWords(std::span<const std::uint16_t> words) {
  RequireOpen();
  if (!writing_) throw InOutError(kAccessDenied);
  std::size_t done = 0;
  while (done < words.size()) {
    if (end_ + 2 > buffer_.size()) Flush();
    const std::size_t n = std::min(words.size() - done, (buffer_.size() - end_) / 2);
    unsigned char* bytes = buffer_.data() + end_;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes, words.data() + done, 2 * n);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        bytes[2 * i] = std::uint8_t(words[done + i]);
        bytes[2 * i + 1] = std::uint8_t(words[done + i] >> 8);
      }
    }
    end_ += 2 * n;
    done += n;
  }
}

void WordFile::Flush() {
  const Transfer written = WriteAll(fd_.fd(), std::span(buffer_).first(end_));
  const bool whole = written.bytes == end_;
  end_ = 0;
  if (written.error != 0) throw InOutError(WriteErrorCode(written.error), written.error);
  if (!whole) throw InOutError(kDiskFull);
}

void WordFile::Close() {
  if (!fd_.ok()) return;
  int code = 0;
  int err = 0;
  if (writing_) {
    try {
      Flush();
    } catch (const InOutError& e) {
      code = e.code();
      err = e.system_error();
    }
  }
  if (!fd_.Close() && code == 0 && writing_ && errno != EINTR) {
    err = errno;
    code = WriteErrorCode(err);
  }
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (code != 0) throw InOutError(code, err);
}

}  // namespace kelvane
