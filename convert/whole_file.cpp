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
#include <cstdio>
#include <cstring>
#include <vector>

#include "conversion.h"
#include "existing_output.h"
#include "errors.h"
#include "file_descriptor.h"
#include "file_names.h"
#include "picture_file_error.h"
#include "quoting.h"
#include "word_file.h"

namespace kelvane {

namespace {

// What the signal handler removes: for each worker, the file it is writing, then its
// private folder. Each is a flag and a fixed buffer, as a handler may not allocate. A
// path is set only while g_cleanup_lock is held (see CleanupSignalsHeld), so that the
// handler never reads one half written. Clearing the flag alone needs no lock: the
// handler then sees it set or not, and a path it still sees set names a file that is
// gone, as the worker clears it only once the file is renamed or removed.
struct PendingPath {
  char path[PATH_MAX + 1] = {};
  std::atomic<bool> set{false};

  void Set(const std::string& p) {
    const bool fits = p.size() < sizeof path;
    if (fits) std::memcpy(path, p.c_str(), p.size() + 1);
    set.store(fits, std::memory_order_release);
  }
  void Clear() { set.store(false, std::memory_order_release); }
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");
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
    if (g_pending[i].file.set.load(std::memory_order_acquire)) ::unlink(g_pending[i].file.path);
  }
  for (int i = 0; i < g_workers; ++i) {
    if (g_pending[i].folder.set.load(std::memory_order_acquire)) ::rmdir(g_pending[i].folder.path);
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
      return kDiskFullText;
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

using kelvane::ThrowCannotWrite;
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
    fd_.Reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    error_ = fd_.ok() ? 0 : errno;
    if (!fd_.ok() && pending_ != nullptr) pending_->file.Clear();
  }
  ~StagedFile() {
    const bool made = fd_.ok() || error_ == 0;
    fd_.Reset();
    if (!made) return;
    // Renamed, the file is gone from the private folder already: the handler, were it
    // to run before the flag is cleared, would remove a name that is no longer there.
    // Only a removal has to be one step with the clearing.
    if (moved_) {
      if (pending_ != nullptr) pending_->file.Clear();
      return;
    }
    const CleanupSignalsHeld held;
    if (pending_ != nullptr) pending_->file.Clear();
    ::unlink(path_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_.fd(); }
  int error() const { return error_; }
  // Closes the file; false with errno set when closing fails.
  bool Close() { return fd_.Close(); }
  void Moved() { moved_ = true; }

 private:
  std::string path_;
  WorkerPending* pending_;
  FileDescriptor fd_;
  int error_ = 0;
  bool moved_ = false;
};

// Where a writer that opens its file by name is sent: the staged file that is already
// open, by its /proc name. Opening that name opens the same file again, and never makes
// a new one: had the signal handler removed the staged file meanwhile, a writer opening
// it by its path would make it again where no cleanup sees it, and its private folder
// could not be removed. Without /proc, the path itself.
bool HaveProc() {
  static const bool have_proc = ::access("/proc/self/fd", X_OK) == 0;
  return have_proc;
}
std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
std::string WriterPathOf(const StagedFile& file) { return HaveProc() ? ProcPathOf(file.fd()) : file.path(); }

// Writes bytes to standard output, whole; the system's error number, or 0. A write
// that puts nothing is a full disk.
int WriteToStandardOutput(std::span<const std::uint8_t> bytes) {
  const Transfer written = WriteAll(STDOUT_FILENO, bytes);
  if (written.error != 0) return written.error;
  return written.bytes == bytes.size() ? 0 : ENOSPC;
}

// Copies the staged file, once written whole, to standard output.
void CopyToStandardOutput(const StagedFile& file, const std::string& target) {
  std::fflush(stdout);
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (std::uint64_t at = 0;;) {
    const Transfer read = ReadAllAt(file.fd(), buffer, at);
    if (const int err = WriteToStandardOutput(std::span(buffer).first(read.bytes))) ThrowCannotWrite(target, err);
    if (read.error != 0) ThrowCannotWrite(target, read.error);
    if (read.bytes < buffer.size()) return;  // the end of the file
    at += read.bytes;
  }
}

// The text of the link at path, or "" when it cannot be read.
std::string LinkText(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  text.resize(n > 0 ? std::size_t(n) : 0);
  return text;
}

// The file that target's output replaces, as lookup found target: target, or the
// regular file that the link at target leads to. Fails as a writer opening target in
// place would when the file may not be written, and, unless force, when it is a file
// that an output must not replace.
std::string FileToReplace(const std::string& target, const OutputLookup& lookup, bool force) {
  if (!lookup.exists) return target;
  std::string file = target;
  if (lookup.link) {
    const std::string link = "it is a link to " + QuoteName(LinkText(target));
    if (const int err = lookup.follow_error) {
      ThrowCannotWrite(target, link + (err == ENOENT ? ", which does not exist"
                                                     : ", which cannot be followed: " + CauseOf(err)));
    }
    if (S_ISDIR(lookup.mode)) ThrowCannotWrite(target, link + ", which is a folder");
    if (!S_ISREG(lookup.mode)) ThrowCannotWrite(target, link + ", which is not a regular file");
    // The file itself is replaced, by its own path: a rename over the link would put a
    // plain file in the link's place.
    char* real = ::realpath(target.c_str(), nullptr);
    if (real == nullptr) ThrowCannotWrite(target, errno);
    file = real;
    std::free(real);
  }
  if (S_ISDIR(lookup.mode)) ThrowCannotWrite(target, EISDIR);
  // The rename would put a file in the place of a device, a FIFO or a socket
  // (/dev/null, run as root): a picture is only written as a regular file.
  if (!S_ISREG(lookup.mode)) ThrowCannotWrite(target, "Not a regular file");
  // Renaming would replace a read-only file too, as its folder is writable; the writer
  // opening it in place would be refused, so refuse it here the same way.
  if (::access(file.c_str(), W_OK) != 0) ThrowCannotWrite(target, errno);
  if (!force) {
    const std::string kind = KeptFileKind(target);
    if (!kind.empty()) {
      const std::string link = file != target ? ", a link to " + QuoteName(LinkText(target)) + "," : "";
      throw Error("its output " + QuoteName(target) + link + " is " + kind + "; not replaced (--force replaces it)");
    }
  }
  return file;
}

// The file being written, open as fd, as a stream's output; path is its name for
// writers that open their file by name.
class StagedOutput : public OutputFile {
 public:
  StagedOutput(int fd, std::string path, const std::string& target) : fd_(fd), path_(std::move(path)), target_(target) {}

  void Append(std::span<const std::uint8_t> bytes, const std::string& short_write) override {
    Check(WriteAll(fd_, bytes), bytes.size(), short_write);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, const std::string& short_write) override {
    Check(WriteAllAt(fd_, bytes, offset), bytes.size(), short_write);
  }
  void Save(const std::function<void(const std::string&)>& save) override { SaveInto(path_, target_, save); }

 private:
  void Check(const Transfer& written, std::size_t size, const std::string& short_write) const {
    if (written.error != 0) ThrowCannotWrite(target_, written.error);
    if (written.bytes != size) ThrowCannotWrite(target_, short_write);
  }

  int fd_;
  std::string path_;
  const std::string& target_;
};

}  // namespace

void SaveInto(const std::string& path, const std::string& target, const std::function<void(const std::string&)>& save) {
  try {
    save(path);
  } catch (const PictureFileError& e) {
    // Its message names the private folder's file; the cause alone is told.
    if (e.system_error() != 0) ThrowCannotWrite(target, e.system_error());
    ThrowCannotWrite(target, e.reason());
  } catch (const Error& e) {
    if (e.system_error() != 0) ThrowCannotWrite(target, e.system_error());
    ThrowCannotWrite(target, e.what());
  }
}

OutputLookup LookUpOutput(const std::string& target) {
  OutputLookup lookup;
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return lookup;
  lookup.exists = true;
  lookup.link = S_ISLNK(st.st_mode);
  if (lookup.link && ::stat(target.c_str(), &st) != 0) {
    lookup.follow_error = errno;
    return lookup;
  }
  lookup.mode = st.st_mode;
  lookup.id = FileId::Of(st);
  return lookup;
}

std::string OutputName(const std::string& target) {
  return target == kStandardOutput ? "standard output" : QuoteName(target);
}

void ThrowCannotWrite(const std::string& target, const std::string& cause) {
  throw Error("cannot write " + OutputName(target) + ": " + cause);
}

void MakeOutputFolder(const std::string& dir) {
  const auto fail = [&](const std::string& cause) {
    throw Error("cannot make the output folder " + QuoteName(dir) + ": " + cause);
  };
  // Each folder from the top down; one that is there already (made by another run at the
  // same moment, too) is taken as it is.
  for (std::size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    const std::string folder = dir.substr(0, end);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) fail(CauseOf(errno));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) fail(CauseOf(errno));
    if (!S_ISDIR(st.st_mode)) fail(QuoteName(folder) + " is a file");
    if (end == std::string::npos) return;
  }
}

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

const std::string& WholeFileWriter::StagingFor(const std::string& file, const std::string& target) {
  if (target != kStandardOutput) return StagingIn(ExtractFileDir(file), target);
  const char* temporary = std::getenv("TMPDIR");
  return StagingIn(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp", target);
}

bool WholeFileWriter::StreamNew(const std::string& target, const std::function<void(OutputFile&)>& stream) {
  if (!HaveProc()) return false;
  const std::string parent = ExtractFileDir(target);
  if (swept_.insert(parent).second) RemoveDeadStaging(parent.empty() ? "." : parent);
  // Any failure to make it (no such folder, no space, a file system without unnamed
  // files) is left to the private folder's route, which says why in its own words.
  const FileDescriptor file(::open(parent.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
  if (!file.ok()) return false;
  const std::string path = ProcPathOf(file.fd());
  StagedOutput out(file.fd(), path, target);
  stream(out);
  // The name is given once the file is whole, and only where there is none: a file that
  // appeared under it since the look-up is not replaced, whoever made it.
  if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    if (err == EEXIST) ThrowCannotWrite(target, "a file of that name appeared while it was written; not replaced");
    ThrowCannotWrite(target, err);
  }
  return true;
}

const std::string& WholeFileWriter::StagingIn(const std::string& parent, const std::string& target) {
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

void WholeFileWriter::Write(const std::string& target, const std::function<void(const std::string&)>& save) {
  const bool to_stdout = target == kStandardOutput;
  const std::string file_path = to_stdout ? target : FileToReplace(target, LookUpOutput(target), force_);
  // The file is created here rather than by the writer, to learn why it cannot be: the
  // writers' own messages do not say. The writer then writes into the empty file; on
  // ext4 that costs nothing extra, unlike truncating a file that holds data, whose
  // write-back closing would start at once.
  const std::string name = to_stdout ? std::string("stdout") : ExtractFileName(file_path);
  StagedFile file(JoinPath(StagingFor(file_path, target), name), worker_);
  if (file.fd() < 0) ThrowCannotWrite(target, file.error());
  SaveInto(WriterPathOf(file), target, save);
  if (to_stdout) {
    CopyToStandardOutput(file, target);
    return;
  }
  if (!file.Close()) ThrowCannotWrite(target, errno);
  if (::rename(file.path().c_str(), file_path.c_str()) != 0) ThrowCannotWrite(target, errno);
  file.Moved();
}

void WholeFileWriter::Write(const std::string& target, std::span<const std::uint8_t> bytes,
                            const std::string& short_write) {
  if (target == kStandardOutput) {
    std::fflush(stdout);
    if (const int err = WriteToStandardOutput(bytes)) ThrowCannotWrite(target, err);
    return;
  }
  const std::string file_path = FileToReplace(target, LookUpOutput(target), force_);
  StagedFile file(JoinPath(StagingFor(file_path, target), ExtractFileName(file_path)), worker_);
  if (file.fd() < 0) ThrowCannotWrite(target, file.error());
  const Transfer written = WriteAll(file.fd(), bytes);
  if (written.error != 0) ThrowCannotWrite(target, written.error);
  if (written.bytes != bytes.size()) ThrowCannotWrite(target, short_write);
  if (!file.Close()) ThrowCannotWrite(target, errno);
  if (::rename(file.path().c_str(), file_path.c_str()) != 0) ThrowCannotWrite(target, errno);
  file.Moved();
}

void WholeFileWriter::Stream(const std::string& target, const std::function<void(OutputFile&)>& stream) {
  Stream(target, target == kStandardOutput ? OutputLookup() : LookUpOutput(target), stream);
}

void WholeFileWriter::Stream(const std::string& target, const OutputLookup& lookup,
                             const std::function<void(OutputFile&)>& stream) {
  const bool to_stdout = target == kStandardOutput;
  if (!to_stdout && !lookup.exists && StreamNew(target, stream)) return;
  const std::string file_path = to_stdout ? target : FileToReplace(target, lookup, force_);
  const std::string name = to_stdout ? std::string("stdout") : ExtractFileName(file_path);
  StagedFile file(JoinPath(StagingFor(file_path, target), name), worker_);
  if (file.fd() < 0) ThrowCannotWrite(target, file.error());
  StagedOutput out(file.fd(), WriterPathOf(file), target);
  stream(out);
  if (to_stdout) {
    CopyToStandardOutput(file, target);
    return;
  }
  if (!file.Close()) ThrowCannotWrite(target, errno);
  if (::rename(file.path().c_str(), file_path.c_str()) != 0) ThrowCannotWrite(target, errno);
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
