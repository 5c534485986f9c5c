#include "whole_file.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "conversion.h"
#include "errors.h"
#include "file_names.h"
#include "word_file.h"

namespace kelvane {

namespace {

// What the signal handler removes: the file being written, then the private folder.
// Each is a flag and a fixed buffer, as a handler may not allocate.
struct PendingPath {
  char path[PATH_MAX + 1] = {};
  volatile sig_atomic_t set = 0;

  void Set(const std::string& p) {
    set = 0;
    if (p.size() < sizeof path) {
      std::memcpy(path, p.c_str(), p.size() + 1);
      // The handler must see the whole path before it sees the flag.
      std::atomic_signal_fence(std::memory_order_release);
      set = 1;
    }
  }
  void Clear() { set = 0; }
};
PendingPath g_pending_file;
PendingPath g_pending_folder;

void RemovePendingAndDie(int sig) {
  if (g_pending_file.set) ::unlink(g_pending_file.path);
  if (g_pending_folder.set) ::rmdir(g_pending_folder.path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The failure the direction's writer raises when it cannot create or replace target:
// SaveBMP names the file; SaveANI gives the run-time's code for the system's error.
[[noreturn]] void ThrowCannotWrite(const std::string& target, Direction direction, int err) {
  if (direction == Direction::AniToBmp) throw FileCreateError(target);
  throw InOutError(OpenErrorCode(err, target, true));
}

// Removes a file that was not renamed, on every way out of a write.
class StagedFile {
 public:
  explicit StagedFile(std::string path) : path_(std::move(path)) { g_pending_file.Set(path_); }
  ~StagedFile() {
    g_pending_file.Clear();
    if (!moved_) ::unlink(path_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::string& path() const { return path_; }
  void Moved() { moved_ = true; }

 private:
  std::string path_;
  bool moved_ = false;
};

}  // namespace

WholeFileWriter::~WholeFileWriter() { RemoveStaging(); }

void WholeFileWriter::RemoveStaging() {
  if (staging_.empty()) return;
  g_pending_folder.Clear();
  ::rmdir(staging_.c_str());
  staging_.clear();
  staging_parent_.clear();
}

const std::string& WholeFileWriter::StagingFor(const std::string& target, Direction direction) {
  const std::string parent = ExtractFileDir(target);
  if (!staging_.empty() && parent == staging_parent_) return staging_;
  RemoveStaging();
  // A folder only this process can enter: nobody can put a file or a link under the
  // name the writer is about to create.
  std::string path = JoinPath(parent, ".kelvane-convert-XXXXXX");
  if (::mkdtemp(path.data()) == nullptr) ThrowCannotWrite(target, direction, errno);
  staging_ = path;
  staging_parent_ = parent;
  g_pending_folder.Set(staging_);
  return staging_;
}

void WholeFileWriter::Write(const std::string& target, Direction direction) {
  // Renaming would replace a read-only file too, as its folder is writable; the writer
  // opening it in place would be refused, so refuse it here the same way.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::access(target.c_str(), W_OK) != 0) {
    ThrowCannotWrite(target, direction, errno);
  }
  // The writer creates a new file rather than truncating one: on ext4, closing a file
  // that was truncated starts its write-back at once, which costs about a tenth of a
  // batch's time.
  StagedFile file(JoinPath(StagingFor(target, direction), ExtractFileName(target)));
  try {
    SaveTarget(file.path(), direction);
  } catch (const FileCreateError&) {
    throw FileCreateError(target);  // the user knows the file by the target's name
  }
  if (::rename(file.path().c_str(), target.c_str()) != 0) ThrowCannotWrite(target, direction, errno);
  file.Moved();
}

void InstallInterruptCleanup() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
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
