#pragma once
// Writing output files whole or not at all. A new target is written into a file without
// a name in its folder, which is given the target's name once whole, where no file has
// it then. Any other is written as a file under its own name in a private folder made
// beside the targets; a rename then moves it over the target in one step. A failing or
// interrupted run never leaves a cut-short target or damages an existing one. A run
// ended where it cannot clean up (SIGKILL) leaves its private folder; the next run that
// writes into that folder removes it. A file without a name goes with the process.
//
// Workers write side by side, each through its own writer and so its own private folder
// and pending file, which an interrupting signal removes wherever it is delivered. The
// pending file is made while the signal's cleanup waits, and a writer that opens a file
// by name is given the name under /proc of that file, already open: it can write into
// the file but never make it again where the cleanup would not see it.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "conversion.h"
#include "file_descriptor.h"
#include "row_writers.h"

namespace kelvane {

// The output name that stands for standard output (-o -).
inline constexpr std::string_view kStandardOutput = "-";

// How a message names an output: "standard output", or its name quoted.
std::string OutputName(const std::string& target);

// Throws Error "cannot write TARGET: CAUSE".
[[noreturn]] void ThrowCannotWrite(const std::string& target, const std::string& cause);

// Has save, a writer of a whole file by name, write the file at path, which stands for
// target. A writer's failure is told as the cause of target's: throws Error "cannot write
// TARGET: CAUSE", a PictureFileError's cause without the name it gives the file.
void SaveInto(const std::string& path, const std::string& target, const std::function<void(const std::string&)>& save);

// Makes the folder dir and the folders above it that do not exist yet. Throws Error
// "cannot make the output folder DIR: CAUSE".
void MakeOutputFolder(const std::string& dir);

// What an output's name stands for, looked up once for both the job's rules (is it the
// source, or another source of the run?) and the writer (may it be replaced?): nothing
// (a new file), or the file there, a link followed.
struct OutputLookup {
  bool exists = false;       // the name is there, be it a link that leads nowhere
  bool link = false;         // it is a symbolic link
  int follow_error = 0;      // the link cannot be followed: the system's error number
  mode_t mode = 0;           // the file's type, a link followed
  std::optional<FileId> id;  // the file, a link followed
};

// Looks target up: one lstat, and a stat more only for a link. A name that cannot be
// looked at (a missing folder, a name too long) is taken for a new file and fails when
// it is made, with its cause.
OutputLookup LookUpOutput(const std::string& target);

// Where an output goes and what it may replace. An output never replaces a folder, a
// device, a FIFO or a file that may not be written; nor, unless force is set, a file
// that KeptFileKind names (a picture, a header that Kelvane did not write). A
// symbolic link is written through: the regular file it leads to is replaced, in its own
// folder, and the link stays; a link that leads nowhere or to anything else fails.
// Standard output gets the output once it is whole, and nothing when the writing fails.
class WholeFileWriter {
 public:
  // worker: which of the workers that InstallInterruptCleanup was told of writes
  // through this writer; no two live writers share one. force: --force.
  explicit WholeFileWriter(int worker = 0, bool force = false) : worker_(worker), force_(force) {}
  ~WholeFileWriter();  // removes the private folder
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // Writes target with save, a writer of a file by name (SaveANI, SaveBMP, a format's
  // writer), through a file in the private folder, or, for standard output, in one in
  // the folder of temporary files ($TMPDIR, else /tmp). An existing target that may not
  // be written fails as it would for the writer, and one that must be kept fails with
  // "its output TARGET is KIND; not replaced (--force replaces it)". Throws Error "cannot write TARGET: CAUSE",
  // the cause in words ("Permission denied", "No such folder", "Disk full", ...); a
  // PictureFileError's cause is told as the other writers' causes are.
  void Write(const std::string& target, const std::function<void(const std::string&)>& save);

  // Writes bytes to target, with one write where the system takes them at once. Failures
  // as for Write; a write that puts no byte without saying why fails with short_write.
  void Write(const std::string& target, std::span<const std::uint8_t> bytes, const std::string& short_write);

  // Has stream write target's output into out as it comes, then puts it in place whole:
  // the existing target is checked first as for Write, and out is a file in the private
  // folder (for standard output, in the folder of temporary files), copied out once
  // whole; for a new target, a file without a name in its folder (see StreamNew). out's
  // failures throw Error "cannot write TARGET: CAUSE" as Write's do; any
  // other failure of stream (a reader's) passes through unchanged. On every failure the
  // file is removed and the target left as it was.
  void Stream(const std::string& target, const std::function<void(OutputFile&)>& stream);
  // The same with target as LookUpOutput found it, for a caller that looked it up for
  // its own rules just before.
  void Stream(const std::string& target, const OutputLookup& lookup, const std::function<void(OutputFile&)>& stream);

 private:
  // Writes a new target through a file without a name, made in the target's folder
  // (O_TMPFILE), and names it target once it is whole: no cleanup is ever needed, as the
  // file goes with the process however it ends. False, before anything was written,
  // where such a file cannot be made; failures as for Stream.
  bool StreamNew(const std::string& target, const std::function<void(OutputFile&)>& stream);
  // The private folder inside parent, made on first use there, after the folders of
  // dead runs there are removed. Failures are told of target.
  const std::string& StagingIn(const std::string& parent, const std::string& target);
  // Where target's output is staged: its folder, or for standard output the folder of
  // temporary files.
  const std::string& StagingFor(const std::string& file, const std::string& target);
  void RemoveStaging();

  int worker_ = 0;
  bool force_ = false;
  std::string staging_parent_;  // the folder that staging_ is in
  std::string staging_;         // empty while there is none
  int staging_lock_ = -1;       // staging_ opened and locked while it exists
  std::set<std::string> swept_;  // folders already cleared of dead runs' folders
};

// Ignores SIGXFSZ, so that a file-size limit fails one write. Removes the file being
// written and the private folder when the process is ended by SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM or SIGPROF, then ends it by the
// same signal. workers: how many writers may write at the same time, each with its own
// worker number from 0; call it before any writer is made.
void InstallInterruptCleanup(int workers = 1);

}  // namespace kelvane
