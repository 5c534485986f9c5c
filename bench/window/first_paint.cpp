// Preloaded into a Qt program (LD_PRELOAD) by the start-up benchmark: at the first paint
// event that any widget receives, writes the time (CLOCK_MONOTONIC, nanoseconds, as
// decimal text) to the file descriptor named by KELVANE_FIRST_PAINT_FD, once. Both
// programs the benchmark compares carry the same hook, so they are timed alike, and
// neither needs code of its own for it.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(int fd) : QObject(QCoreApplication::instance()), fd_(fd) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || fd_ < 0) return false;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string stamp = std::to_string(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + "\n";
    const ssize_t written = ::write(fd_, stamp.data(), stamp.size());
    (void)written;
    ::close(fd_);
    fd_ = -1;
    return false;
  }

 private:
  int fd_;
};

void InstallHook() {
  const char* fd = std::getenv("KELVANE_FIRST_PAINT_FD");
  if (fd == nullptr) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaint(std::atoi(fd)));
}

}  // namespace

// Runs when the program's application object is made.
Q_COREAPP_STARTUP_FUNCTION(InstallHook)
