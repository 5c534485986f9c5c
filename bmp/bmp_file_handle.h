#pragma once
// An open file descriptor that closes itself, for the bitmap's file reads and writes.

#include <unistd.h>

namespace kelvane {

class BmpFileHandle {
 public:
  explicit BmpFileHandle(int fd) : fd_(fd) {}
  ~BmpFileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  BmpFileHandle(const BmpFileHandle&) = delete;
  BmpFileHandle& operator=(const BmpFileHandle&) = delete;

  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and tells whether the system reported success (a failed close may mean
  // written data was lost).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace kelvane
