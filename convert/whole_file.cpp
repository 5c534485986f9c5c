#include "whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "conversion.h"
#include "errors.h"
#include "file_names.h"
#include "picture_file_error.h"
#include "quoting.h"
#include "word_file.h"

namespace kelvane {

namespace {

// What the signal handler removes: for each worker, the file it is writing, then its
// private folder. Each is a flag and a fixed buffer, as a handler may not allocate. They
// are read and changed only while g_cleanup_lock is held (see CleanupSection).
struct PendingPath {
  char path[PATH_MAX + 1] = {};
  bool set = false;

  void Set(const std::string& p) {
    set = p.size() < sizeof path;
    if (set) std::memcpy(path, p.c_str(), p.size() + 1);
  }
  void Clear() { set = false; }
};
struct WorkerPending {
  PendingPath file;
  PendingPath folder;
};
// One entry per worker, made before the handler is installed and never freed, so that
// the handler can always read it.
WorkerPending* g_pending = nullptr;
int g_workers = 0;
// Held by a worker while it makes or removes a file or folder and sets or clears its
// pending path, and by the handler from the moment it starts: the handler then sees every
// worker's paths as they are between two such steps. A lock-free flag, as a handler may
// only use those.
std::atomic_flag g_cleanup_lock = ATOMIC_FLAG_INIT;

void LockCleanup() {
  while (g_cleanup_lock.test_and_set(std::memory_order_acquire)) {
  }
}

void RemovePendingAndDie(int sig) {
  // A worker that holds the lock has the cleanup signals blocked, so this runs on another
  // thread and the worker lets go within a system call or two. The handler never lets go:
  // a second signal on another thread waits here until the first ends the process.
  LockCleanup();
  for (int i = 0; i < g_workers; ++i) {
    if (g_pending[i].file.set) ::unlink(g_pending[i].file.path);
  }
  for (int i = 0; i < g_workers; ++i) {
    if (g_pending[i].folder.set) ::rmdir(g_pending[i].folder.path);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

WorkerPending* PendingOf(int worker) { return worker < g_workers ? &g_pending[worker] : nullptr; }

constexpr char kStagingPrefix[] = ".kelvane-convert-";
constexpr std::size_t kStagingRandomChars = 6;  // mkdtemp's XXXXXX

// The cause of an output's failure in words: the system's text, but "Disk full" for
// every way of running out of space (blocks, inodes, quota), and "folder" for what the
// system calls a directory.
std::string CauseOf(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case ENOENT:
      return "No such folder";
    case ENOTDIR:
      return "A part of the path is not a folder";
    case EISDIR:
      return "Is a folder";
    default:
      return std::strerror(err);
  }
}

// An output that could not be written: its name and what went wrong, under the name of
// the source that was read.
[[noreturn]] void ThrowCannotWrite(const std::string& target, const std::string& cause) {
  throw Error("cannot write " + QuoteName(target) + ": " + cause);
}
[[noreturn]] void ThrowCannotWrite(const std::string& target, int err) { ThrowCannotWrite(target, CauseOf(err)); }

// Whether name is what mkdtemp makes of kStagingPrefix.
bool IsStagingName(const char* name) {
  const std::string_view n(name);
  return n.size() == sizeof kStagingPrefix - 1 + kStagingRandomChars && n.starts_with(kStagingPrefix);
}

// Removes the private folders that runs which ended without cleaning up (SIGKILL, a
// crash, a power cut) left in parent. A live run holds a lock on its folder for as
// long as the folder exists; a folder whose lock can be taken belongs to no live run.
// Whatever cannot be removed (another user's folder) is left alone without a word.
void RemoveDeadStaging(const std::string& parent) {
  const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return;
  DIR* listing = ::fdopendir(::dup(parent_fd));
  if (listing == nullptr) {
    ::close(parent_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsStagingName(entry->d_name)) continue;
    const int fd = ::openat(parent_fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (DIR* inside = ::fdopendir(::dup(fd))) {
        while (const dirent* file = ::readdir(inside)) {
          if (std::strcmp(file->d_name, ".") != 0 && std::strcmp(file->d_name, "..") != 0) {
            ::unlinkat(fd, file->d_name, 0);
          }
        }
        ::closedir(inside);
      }
      ::unlinkat(parent_fd, entry->d_name, AT_REMOVEDIR);
    }
    ::close(fd);
  }
  ::closedir(listing);
  ::close(parent_fd);
}

// The signals whose handler removes the pending file and folder.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// Holds back the cleanup signals on this thread, and the handler on every other one,
// while a file or folder is made or removed and its pending path is set or cleared, so
// that the handler never misses one that exists.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : kCleanupSignals) sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
    LockCleanup();
  }
  ~CleanupSignalsHeld() {
    g_cleanup_lock.clear(std::memory_order_release);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Removes a file that was not renamed, on every way out of a write.
class StagedFile {
 public:
  // Creates the file, empty, for writing; fd() is -1 and error() says why when it cannot.
  // The file is made in the same held step that names it to the handler: made a moment
  // later, a signal handled on another thread in between would miss it.
  StagedFile(std::string path, int worker) : path_(std::move(path)), pending_(PendingOf(worker)) {
    const CleanupSignalsHeld held;
    if (pending_ != nullptr) pending_->file.Set(path_);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error_ = fd_ < 0 ? errno : 0;
    if (fd_ < 0 && pending_ != nullptr) pending_->file.Clear();
  }
  ~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (fd_ < 0 && error_ != 0) return;
    const CleanupSignalsHeld held;
    if (pending_ != nullptr) pending_->file.Clear();
    if (!moved_) ::unlink(path_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  int error() const { return error_; }
  // Closes the file; false with errno set when closing fails.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Moved() { moved_ = true; }

 private:
  std::string path_;
  WorkerPending* pending_;
  int fd_ = -1;
  int error_ = 0;
  bool moved_ = false;
};

}  // namespace

WholeFileWriter::~WholeFileWriter() { RemoveStaging(); }

void WholeFileWriter::RemoveStaging() {
  if (staging_.empty()) return;
  const CleanupSignalsHeld held;
  if (WorkerPending* pending = PendingOf(worker_)) pending->folder.Clear();
  ::rmdir(staging_.c_str());
  ::close(staging_lock_);
  staging_lock_ = -1;
  staging_.clear();
  staging_parent_.clear();
}

const std::string& WholeFileWriter::StagingFor(const std::string& target) {
  const std::string parent = ExtractFileDir(target);
  if (!staging_.empty() && parent == staging_parent_) return staging_;
  RemoveStaging();
  if (swept_.insert(parent).second) RemoveDeadStaging(parent.empty() ? "." : parent);
  // A folder only this process can enter: nobody can put a file or a link under the
  // name the writer is about to create. Its lock tells other runs that it is in use;
  // between mkdtemp and flock another run may take it for a dead run's and remove it,
  // so a folder that is gone once locked is made again.
  for (int attempt = 0;; ++attempt) {
    const CleanupSignalsHeld held;
    std::string path = JoinPath(parent, std::string(kStagingPrefix) + "XXXXXX");
    if (::mkdtemp(path.data()) == nullptr) ThrowCannotWrite(target, errno);
    const int lock = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(lock, &st) == 0 && st.st_nlink > 0) {
      staging_ = path;
      staging_parent_ = parent;
      staging_lock_ = lock;
      if (WorkerPending* pending = PendingOf(worker_)) pending->folder.Set(staging_);
      return staging_;
    }
    const int err = lock < 0 ? errno : EAGAIN;
    if (lock >= 0) ::close(lock);
    ::rmdir(path.c_str());
    if (attempt == 3) ThrowCannotWrite(target, err);
  }
}

namespace {

// Fails, as the writer opening target in place would, when target may not be replaced.
void CheckTarget(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) ThrowCannotWrite(target, EISDIR);
    // The rename would put a file in the place of a device, a FIFO or a socket
    // (/dev/null, run as root): a picture is only written as a regular file.
    if (!S_ISREG(st.st_mode)) ThrowCannotWrite(target, "Not a regular file");
    // Renaming would replace a read-only file too, as its folder is writable; the writer
    // opening it in place would be refused, so refuse it here the same way.
    if (::access(target.c_str(), W_OK) != 0) ThrowCannotWrite(target, errno);
  }
}

}  // namespace

void WholeFileWriter::Write(const std::string& target, const std::function<void(const std::string&)>& save) {
  CheckTarget(target);
  // The file is created here rather than by the writer, to learn why it cannot be: the
  // writers' own messages do not say. The writer then writes into the empty file; on
  // ext4 that costs nothing extra, unlike truncating a file that holds data, whose
  // write-back closing would start at once.
  StagedFile file(JoinPath(StagingFor(target), ExtractFileName(target)), worker_);
  if (file.fd() < 0) ThrowCannotWrite(target, file.error());
  file.Close();
  try {
    save(file.path());
  } catch (const PictureFileError& e) {
    // Its message names the private folder's file; the cause alone is told.
    if (e.system_error() != 0) ThrowCannotWrite(target, e.system_error());
    ThrowCannotWrite(target, e.reason());
  } catch (const Error& e) {
    if (e.system_error() != 0) ThrowCannotWrite(target, e.system_error());
    ThrowCannotWrite(target, e.what());
  }
  if (::rename(file.path().c_str(), target.c_str()) != 0) ThrowCannotWrite(target, errno);
  file.Moved();
}

void WholeFileWriter::Write(const std::string& target, std::span<const std::uint8_t> bytes,
                            const std::string& short_write) {
  CheckTarget(target);
  StagedFile file(JoinPath(StagingFor(target), ExtractFileName(target)), worker_);
  if (file.fd() < 0) ThrowCannotWrite(target, file.error());
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.fd(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowCannotWrite(target, errno);
    if (n == 0) ThrowCannotWrite(target, short_write);
    bytes = bytes.subspan(std::size_t(n));
  }
  if (!file.Close()) ThrowCannotWrite(target, errno);
  if (::rename(file.path().c_str(), target.c_str()) != 0) ThrowCannotWrite(target, errno);
  file.Moved();
}

void InstallInterruptCleanup(int workers) {
  g_pending = new WorkerPending[std::size_t(workers)];
  g_workers = workers;
  // A write past a file-size limit (ulimit -f) fails with EFBIG instead of ending the
  // run: that output fails with its message and the other files are still converted.
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int sig : kCleanupSignals) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace kelvane
