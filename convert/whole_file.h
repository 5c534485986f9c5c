#pragma once
// Writing output files whole or not at all. The writer creates each file under its own
// name in a private folder made beside the targets; a rename then moves it over the
// target in one step. A failing or interrupted run never leaves a cut-short target or
// damages an existing one.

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
  // SaveBMP). Throws what that writer would throw for target: an existing target that
  // may not be written, or a folder where no file can be created, fails as the writer
  // fails on it.
  void Write(const std::string& target, Direction direction);

 private:
  // The private folder inside target's folder, made on first use there.
  const std::string& StagingFor(const std::string& target, Direction direction);
  void RemoveStaging();

  std::string staging_parent_;  // the folder that staging_ is in
  std::string staging_;         // empty while there is none
};

// Removes the file being written and the private folder when the process is ended by
// SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGXFSZ (a file-size limit reached while
// writing), then ends it by the same signal.
void InstallInterruptCleanup();

}  // namespace kelvane
