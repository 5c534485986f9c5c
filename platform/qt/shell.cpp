#include "shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <array>
#include <cstdio>

namespace kelvane {

namespace {

// Points standard input, output and error at /dev/null while it lives; a program
// started meanwhile inherits those, not ours. Restores them afterwards.
class QuietStandardStreams {
 public:
  QuietStandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (int fd = 0; fd < 3; ++fd) {
      saved_[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (saved_[fd] >= 0) ::dup2(null, fd);
    }
    ::close(null);
  }
  ~QuietStandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) {
      if (saved_[fd] < 0) continue;
      ::dup2(saved_[fd], fd);
      ::close(saved_[fd]);
    }
  }
  QuietStandardStreams(const QuietStandardStreams&) = delete;
  QuietStandardStreams& operator=(const QuietStandardStreams&) = delete;

 private:
  std::array<int, 3> saved_ = {-1, -1, -1};
};

}  // namespace

void OpenDocument(const std::string& url) {
  const QuietStandardStreams quiet;
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(url)));
}

}  // namespace kelvane
