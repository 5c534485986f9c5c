#pragma once
// Converting the jobs of a run, by one worker or several side by side, reporting each in
// the order of the jobs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs.h"
#include "options.h"

namespace kelvane {

// What became of one job.
struct JobOutcome {
  enum class Kind { Converted, Skipped, Failed, NotRun };
  Kind kind = Kind::Converted;
  std::string message;  // the failure, when it failed; the warning, when skipped
  bool cut_short = false;
  std::string warning = {};  // of a converted file
};

// Told what became of the jobs of a run, one job at a time in the jobs' order, whichever
// worker finishes first: never two calls at once.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  // The job of index i is the next one to be told of (0 before any job is done).
  virtual void Next(std::size_t i) { static_cast<void>(i); }
  virtual void Done(std::size_t i, const JobOutcome& outcome) = 0;
  // Asked, from any worker, before each job is started: true stops the run there. A job
  // being converted then is finished, whole or not written; the jobs not started are
  // told of as NotRun.
  virtual bool Stopped() { return false; }
};

// How a run converts its jobs.
struct BatchSettings {
  int workers = 1;           // at most one per job
  std::uint64_t memory = 0;  // what the pictures converted side by side may take at once
  bool force = false;        // an output may replace any regular file
};

// The settings of a run of the converter's command line.
BatchSettings BatchSettingsOf(const std::vector<Job>& jobs, const Options& options);

// Converts every job, going on after a failure, and tells observer of each. The workers
// must have been told of by InstallInterruptCleanup.
void ConvertJobs(const std::vector<Job>& jobs, const BatchSettings& settings, BatchObserver& observer);

// Converts every job, going on after a failure, with options.jobs workers (at most one
// per job). Failures and skips are reported on standard error as "kelvane-convert: NAME:
// MESSAGE"; each converted file gets a line on standard output unless quiet. Lines come
// out in the jobs' order, whichever worker finishes first. Returns true when no job
// failed. InstallInterruptCleanup must have been told of as many workers.
bool RunBatch(const std::vector<Job>& jobs, const Options& options);

// Prints "kelvane-convert: NAME: MESSAGE" as one line on standard error, after every
// line printed before it on standard output. The name is quoted; the message is printed
// as it was made, where the names it holds are quoted already, with any control
// character left in it escaped so that it stays one line.
void Report(const std::string& name, const std::string& message);

// Reports a converted file's warnings: that its data ended early (cut_short), and
// warning, when there is one.
void ReportWarnings(const std::string& source, bool cut_short, const std::string& warning);

// The failure being handled, an exception thrown while source was converted, as the
// message of source's line. Called inside a catch block.
std::string FailureMessage(const std::string& source);

// How many workers RunBatch uses for jobs.
int WorkersFor(const std::vector<Job>& jobs, const Options& options);

}  // namespace kelvane
