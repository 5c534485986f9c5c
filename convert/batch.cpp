#include "batch.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "errors.h"
#include "format_conversion.h"
#include "memory_budget.h"
#include "progress.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// What became of one job, to be reported in the jobs' order.
struct Outcome {
  enum class Kind { Converted, Skipped, Failed };
  Kind kind = Kind::Converted;
  std::string message;  // the failure, when it failed; the warning, when skipped
  bool cut_short = false;
  std::string warning = {};  // of a converted file
};

Outcome Run(const Job& job, MemoryBudget& budget, ConvertBuffers& buffers, WholeFileWriter& writer) {
  if (!job.failure.empty()) return {Outcome::Kind::Failed, job.failure};
  // The memory its pictures take is the job's, from here to its end.
  const MemoryBudget::Job memory(budget);
  try {
    // A missing source fails for every target, also where its output would be itself.
    if (job.own_output) {
      CheckSourceExists(job.source);
      return {Outcome::Kind::Skipped, kOwnOutputWarning};
    }
    if (!job.notice.empty()) return {Outcome::Kind::Skipped, "warning: " + job.notice};
    const Converted converted = ConvertJob(job, buffers, writer);
    if (!converted.skipped.empty()) return {Outcome::Kind::Skipped, converted.skipped};
    return {Outcome::Kind::Converted, "", converted.cut_short, converted.warning};
  } catch (const std::exception&) {
    return {Outcome::Kind::Failed, FailureMessage(job.source)};
  }
}

// Report, with the progress line out of the way.
void Report(Progress& progress, const std::string& name, const std::string& message) {
  progress.Clear();
  kelvane::Report(name, message);
}

// Reports one job's outcome; returns false when it failed.
bool Print(Progress& progress, const Job& job, const Outcome& outcome, bool quiet) {
  switch (outcome.kind) {
    case Outcome::Kind::Failed:
      Report(progress, job.source, outcome.message);
      return false;
    case Outcome::Kind::Skipped:
      Report(progress, job.source, outcome.message);
      return true;
    case Outcome::Kind::Converted:
      break;
  }
  if (outcome.cut_short || !outcome.warning.empty()) {
    progress.Clear();
    ReportWarnings(job.source, outcome.cut_short, outcome.warning);
  }
  if (!quiet) {
    progress.Clear();
    std::printf("%s -> %s\n", QuoteName(job.source).c_str(), QuoteName(job.target).c_str());
  }
  return true;
}

bool RunInTurn(const std::vector<Job>& jobs, const Options& options) {
  bool all_converted = true;
  Progress progress(jobs.size());
  MemoryBudget budget(options.memory);
  ConvertBuffers buffers;
  WholeFileWriter writer(0, options.force, options.conversion.to->id == FormatId::LvglBin);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    progress.Update(i, jobs[i].source);
    all_converted &= Print(progress, jobs[i], Run(jobs[i], budget, buffers, writer), options.quiet);
  }
  return all_converted;
}

// Workers take the next job as they become free. The outcomes are printed in the jobs'
// order by the worker that finishes the one due next, with any after it that are done:
// no thread waits to be woken for each file.
class Workers {
 public:
  Workers(const std::vector<Job>& jobs, const Options& options)
      : jobs_(jobs), options_(options), budget_(options.memory), progress_(jobs.size()), done_(jobs.size()) {
    outcomes_.resize(jobs.size());
    if (!jobs_.empty()) progress_.Update(0, jobs_[0].source);
  }

  bool Run(int workers) {
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back([this, w] { Work(w); });
    for (std::thread& t : threads) t.join();
    return all_converted_;
  }

 private:
  void Work(int worker) {
    ConvertBuffers buffers;
    WholeFileWriter writer(worker, options_.force, options_.conversion.to->id == FormatId::LvglBin);
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
      Outcome outcome = kelvane::Run(jobs_[i], budget_, buffers, writer);
      const std::lock_guard lock(mutex_);
      outcomes_[i] = std::move(outcome);
      done_[i] = 1;
      while (printed_ < jobs_.size() && done_[printed_] != 0) {
        all_converted_ &= Print(progress_, jobs_[printed_], outcomes_[printed_], options_.quiet);
        outcomes_[printed_] = Outcome();
        if (++printed_ < jobs_.size()) progress_.Update(printed_, jobs_[printed_].source);
      }
    }
  }

  const std::vector<Job>& jobs_;
  const Options& options_;
  // The pictures of the jobs being converted take their memory from it together.
  MemoryBudget budget_;
  std::atomic<std::size_t> next_{0};
  // Guards what follows: the outcomes, the printing and the progress line.
  std::mutex mutex_;
  Progress progress_;
  std::vector<Outcome> outcomes_;
  std::vector<char> done_;
  std::size_t printed_ = 0;
  bool all_converted_ = true;
};

}  // namespace

void Report(const std::string& name, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "kelvane-convert: %s: %s\n", QuoteName(name).c_str(), EscapeControls(message).c_str());
  std::fflush(stderr);
}

void ReportWarnings(const std::string& source, bool cut_short, const std::string& warning) {
  if (cut_short) Report(source, "warning: the picture's data ends early; the rest is black");
  if (!warning.empty()) Report(source, warning);
}

std::string FailureMessage(const std::string& source) {
  try {
    throw;
  } catch (const InvalidGraphic& e) {
    // The window shows the message alone; here the reason follows it, so that the user
    // learns what is wrong with the file.
    return e.reason().empty() ? e.what() : std::string(e.what()) + ": " + e.reason();
  } catch (const FileError& e) {
    // The line names the source already: a failure that names it too says its reason
    // after that name. A write's failure names its target, never the source: an output
    // that would be its own input is not written.
    return e.file() == source ? e.reason() : e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
}

int WorkersFor(const std::vector<Job>& jobs, const Options& options) {
  return int(std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(options.jobs), jobs.size())));
}

bool RunBatch(const std::vector<Job>& jobs, const Options& options) {
  const int workers = WorkersFor(jobs, options);
  if (workers == 1) return RunInTurn(jobs, options);
  Workers pool(jobs, options);
  return pool.Run(workers);
}

}  // namespace kelvane
