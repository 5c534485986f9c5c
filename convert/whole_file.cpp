#include "whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ani_file.h"
#include "bmp_file.h"
#include "errors.h"
#include "file_names.h"

namespace kelvane {

namespace {

// The temporary file being written, for the signal handler; empty when none is.
char g_pending_temp[PATH_MAX + 1];
volatile sig_atomic_t g_temp_pending = 0;

void RemovePendingTemp(int sig) {
  if (g_temp_pending) ::unlink(g_pending_temp);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The failure the direction's writer raises when it cannot create or replace target:
// SaveBMP names the file; SaveANI gives the run-time's code for the system's error.
[[noreturn]] void ThrowCannotWrite(const std::string& target, Direction direction, int err) {
  if (direction == Direction::AniToBmp) throw FileCreateError(target);
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      throw InOutError(3);  // "Invalid filename"
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      throw InOutError(5);  // "File access denied"
    case EMFILE:
    case ENFILE:
      throw InOutError(4);  // "Too many open files"
    default:
      throw InOutError(err);
  }
}

mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

// Creates a new, empty file beside target, readable and writable as a file the writer
// created would be. Returns its name.
std::string CreateTempBeside(const std::string& target, Direction direction) {
  const std::string dir = ExtractFileDir(target);
  std::string name = JoinPath(dir, "." + ExtractFileName(target) + ".XXXXXX");
  int fd = ::mkstemp(name.data());
  if (fd < 0 && errno == ENAMETOOLONG) {
    // The target's own name may be as long as a name can be; then take a short one.
    name = JoinPath(dir, ".kelvane-convert.XXXXXX");
    fd = ::mkstemp(name.data());
  }
  if (fd < 0) ThrowCannotWrite(target, direction, errno);
  ::fchmod(fd, NewFileMode());
  ::close(fd);
  return name;
}

class PendingTemp {
 public:
  explicit PendingTemp(std::string name) : name_(std::move(name)) {
    if (name_.size() < sizeof g_pending_temp) {
      std::memcpy(g_pending_temp, name_.c_str(), name_.size() + 1);
      g_temp_pending = 1;
    }
  }
  ~PendingTemp() {
    g_temp_pending = 0;
    if (!renamed_) ::unlink(name_.c_str());
  }
  PendingTemp(const PendingTemp&) = delete;
  PendingTemp& operator=(const PendingTemp&) = delete;

  const std::string& name() const { return name_; }
  void Renamed() { renamed_ = true; }

 private:
  std::string name_;
  bool renamed_ = false;
};

}  // namespace

void WriteWhole(const std::string& target, Direction direction) {
  // Renaming would replace a read-only file too, as its folder is writable; the writer
  // opening it in place would be refused, so refuse it here the same way.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::access(target.c_str(), W_OK) != 0) {
    ThrowCannotWrite(target, direction, errno);
  }
  PendingTemp temp(CreateTempBeside(target, direction));
  if (direction == Direction::BmpToAni) {
    SaveANI(temp.name());
  } else {
    try {
      SaveBMP(temp.name());
    } catch (const FileCreateError&) {
      throw FileCreateError(target);  // the user knows the file by the target's name
    }
  }
  if (::rename(temp.name().c_str(), target.c_str()) != 0) ThrowCannotWrite(target, direction, errno);
  temp.Renamed();
}

void InstallInterruptCleanup() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingTemp;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace kelvane
