#pragma once
// The window's "Save All": the files of a folder's list, each converted beside itself
// into one of the window's formats, by the converter's jobs and with their rules, and
// with what the window adds to them: an existing picture is never replaced, any other
// existing output only when the user agrees, and the run tells what became of each file.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "jobs.h"
#include "picture_formats.h"

namespace kelvane {

// A "Save All" before it runs: one job per listed file, in the list's order.
struct ListedBatch {
  std::string directory;  // the list's folder, which every job's names are in
  std::vector<Job> jobs;
  // For each job, what became of it already, before the run: an output that is a
  // picture (or a file that cannot be read), which is kept and the job skipped.
  std::vector<std::optional<JobOutcome>> decided;
  // The jobs whose outputs exist and would be replaced: each is run only when the user
  // agrees (Replace), else skipped (ReplaceNone).
  std::vector<std::size_t> existing;
};

// The jobs of a "Save All" into target (ANI or BMP) over entries, names in directory:
// each entry read by the converter's rules (by its first bytes; ANI by its name) and
// written beside itself under its name with target's extension. Jobs whose outputs do
// not exist yet keep any file that appears there meanwhile.
ListedBatch PlanListedBatch(const std::string& directory, const std::vector<std::string>& entries,
                            const FileFormat& target);

// What the user answers the question about the existing outputs.
enum class Replacing { All, None };

// Runs the jobs that are not decided yet, on workers side by side, telling observer of
// each (its index in batch.jobs). Jobs are started until observer says stop.
void RunListedBatch(ListedBatch& batch, Replacing replacing, int workers, BatchObserver& observer);

// What a batch did, as the window tells it.
class BatchSummary {
 public:
  // The job's outcome, in the jobs' order.
  void Add(const Job& job, const JobOutcome& outcome, const std::string& directory);

  int converted() const { return converted_; }
  int skipped() const { return skipped_; }
  int failed() const { return failed_; }
  int not_run() const { return not_run_; }
  bool AllWell() const { return failed_ == 0 && not_run_ == 0; }

  // "3 files converted, 1 skipped, 1 failed." (the parts that are not 0, the first always)
  std::string Counts() const;
  // A line a file, by kind: "a.bmp -> a.ani", "b.bmp: skipped: its output b.ani exists;
  // kept", "c.bmp: failed: Bitmap image is not valid: ..."; names within the list's folder.
  std::string Details() const;

 private:
  int converted_ = 0;
  int skipped_ = 0;
  int failed_ = 0;
  int not_run_ = 0;
  std::vector<std::string> converted_lines_;
  std::vector<std::string> skipped_lines_;
  std::vector<std::string> failed_lines_;
  std::vector<std::string> not_run_lines_;
};

// "a.ani, b.ani and c.ani", "a.ani, b.ani, c.ani and 4 others": the first few names of
// the outputs of jobs, within directory.
std::string FirstNames(const ListedBatch& batch, const std::vector<std::size_t>& jobs, std::size_t few);

}  // namespace kelvane
