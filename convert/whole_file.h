#pragma once
// Writing output files whole or not at all. The writer creates each file under its own
// name in a private folder made beside the targets; a rename then moves it over the
// target in one step. A failing or interrupted run never leaves a cut-short target or
// damages an existing one. A run ended where it cannot clean up (SIGKILL) leaves its
// private folder; the next run that writes into that folder removes it.

#include <functional>
#include <set>
#include <string>

#include "conversion.h"

namespace kelvane {

class WholeFileWriter {
 public:
  WholeFileWriter() = default;
  ~WholeFileWriter();  // removes the private folder
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // Writes the picture store to target with the direction's writer (SaveANI or
  // SaveBMP). An existing target that may not be written fails as it would for the
  // writer. Throws Error "cannot write TARGET: CAUSE", the cause in words ("Permission
  // denied", "No such folder", "Disk full", ...).
  void Write(const std::string& target, Direction direction);
  // The same with any writer of a file by name; a PictureFileError's cause is told as
  // the other writers' causes are.
  void Write(const std::string& target, const std::function<void(const std::string&)>& save);

 private:
  // The private folder inside target's folder, made on first use there, after the
  // folders of dead runs there are removed.
  const std::string& StagingFor(const std::string& target);
  void RemoveStaging();

  std::string staging_parent_;  // the folder that staging_ is in
  std::string staging_;         // empty while there is none
  int staging_lock_ = -1;       // staging_ opened and locked while it exists
  std::set<std::string> swept_;  // folders already cleared of dead runs' folders
};

// Ignores SIGXFSZ, so that a file-size limit fails one write. Removes the file being
// written and the private folder when the process is ended by SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM or SIGPROF, then ends it by the
// same signal.
void InstallInterruptCleanup();

}  // namespace kelvane
