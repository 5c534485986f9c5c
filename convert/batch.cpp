#include "batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <malloc.h>
#include <mutex>
#include <new>
#include <thread>

#include "errors.h"
#include "format_conversion.h"
#include "memory_budget.h"
#include "progress.h"
#include "output_preview.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// Gives the heaps' free memory back to the system. Under AddressSanitizer the heap is
// the sanitizer's own, and glibc's trim would walk heaps it never set up.
void TrimHeaps() {
#if defined(__SANITIZE_ADDRESS__)
  return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return;
#else
  ::malloc_trim(0);
#endif
#else
  ::malloc_trim(0);
#endif
}

using Outcome = JobOutcome;

// What a job holds besides the pictures that its stages and writer reserve: a reader's
// own tables and rows, and the buffers its worker keeps (see RowBuffers::Trim).
constexpr std::uint64_t kJobAllowance = 2 * 1024 * 1024;

Outcome Run(const Job& job, MemoryBudget& budget, ConvertBuffers& buffers, WholeFileWriter& writer) {
  if (!job.failure.empty()) return {Outcome::Kind::Failed, job.failure};
  // The memory its pictures take is the job's, from here to its end.
  MemoryBudget::Job memory(budget);
  // What a job takes besides its pictures (its reader's tables and rows, its worker's
  // buffers) is counted too, so that more workers do not mean more memory than the
  // budget: a small budget runs fewer files at once. A worker that has to wait for it
  // lets go of its buffers first: only the workers with a job keep theirs.
  if (!memory.TryReserve(kJobAllowance)) {
    buffers = ConvertBuffers();
    memory.Reserve(kJobAllowance);
  }
  try {
    // A missing source fails for every target, also where its output would be itself.
    if (job.own_output) {
      CheckSourceExists(job.source);
      return {Outcome::Kind::Skipped, kOwnOutputWarning};
    }
    if (!job.notice.empty()) return {Outcome::Kind::Skipped, "warning: " + job.notice};
    const Converted converted = job.preview.empty() ? ConvertJob(job, buffers, writer) : ConvertJobWithPreview(job, writer);
    if (!converted.skipped.empty()) return {Outcome::Kind::Skipped, converted.skipped};
    return {Outcome::Kind::Converted, "", converted.cut_short, converted.warning};
  } catch (const std::exception&) {
    return {Outcome::Kind::Failed, FailureMessage(job.source)};
  }
}

// Prints each job's outcome as the command line reports it, with a progress line on a
// terminal.
class Printer final : public BatchObserver {
 public:
  Printer(const std::vector<Job>& jobs, bool quiet) : jobs_(jobs), quiet_(quiet), progress_(jobs.size()) {}

  void Next(std::size_t i) override {
    if (i < jobs_.size()) progress_.Update(i, jobs_[i].source);
  }

  void Done(std::size_t i, const Outcome& outcome) override {
    const Job& job = jobs_[i];
    switch (outcome.kind) {
      case Outcome::Kind::Failed:
      case Outcome::Kind::NotRun:
        all_converted_ = false;
        Report(job.source, outcome.message);
        return;
      case Outcome::Kind::Skipped:
        Report(job.source, outcome.message);
        return;
      case Outcome::Kind::Converted:
        break;
    }
    if (outcome.cut_short || !outcome.warning.empty()) {
      progress_.Clear();
      ReportWarnings(job.source, outcome.cut_short, outcome.warning);
    }
    if (!quiet_) {
      progress_.Clear();
      std::printf("%s -> %s\n", QuoteName(job.source).c_str(), QuoteName(job.target).c_str());
    }
  }

  bool AllConverted() const { return all_converted_; }

 private:
  // Report, with the progress line out of the way.
  void Report(const std::string& name, const std::string& message) {
    progress_.Clear();
    kelvane::Report(name, message);
  }

  const std::vector<Job>& jobs_;
  bool quiet_;
  Progress progress_;
  bool all_converted_ = true;
};

void RunInTurn(const std::vector<Job>& jobs, const BatchSettings& settings, BatchObserver& observer) {
  MemoryBudget budget(settings.memory);
  ConvertBuffers buffers;
  WholeFileWriter writer(0, settings.force);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    observer.Next(i);
    const Outcome outcome =
        observer.Stopped() ? Outcome{Outcome::Kind::NotRun, "not converted: stopped"} : Run(jobs[i], budget, buffers, writer);
    observer.Done(i, outcome);
  }
  observer.Next(jobs.size());
}

// Workers take the next job as they become free. The outcomes are told in the jobs'
// order by the worker that finishes the one due next, with any after it that are done:
// no thread waits to be woken for each file.
class Workers {
 public:
  Workers(const std::vector<Job>& jobs, const BatchSettings& settings, BatchObserver& observer)
      : jobs_(jobs), settings_(settings), observer_(observer), budget_(settings.memory), done_(jobs.size()) {
    outcomes_.resize(jobs.size());
    observer_.Next(0);
  }

  void Run(int workers) {
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back([this, w] { Work(w); });
    for (std::thread& t : threads) t.join();
  }

 private:
  void Work(int worker) {
    ConvertBuffers buffers;
    WholeFileWriter writer(worker, settings_.force);
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
      Outcome outcome = observer_.Stopped() ? Outcome{Outcome::Kind::NotRun, "not converted: stopped"}
                                            : kelvane::Run(jobs_[i], budget_, buffers, writer);
      // The small blocks a job's reader took and gave back stay in the heap of the
      // thread that took them, one heap for a few workers: given back to the system
      // here, they do not pile up with the number of workers.
      TrimHeaps();
      const std::lock_guard lock(mutex_);
      outcomes_[i] = std::move(outcome);
      done_[i] = 1;
      while (told_ < jobs_.size() && done_[told_] != 0) {
        observer_.Done(told_, outcomes_[told_]);
        outcomes_[told_] = Outcome();
        observer_.Next(++told_);
      }
    }
  }

  const std::vector<Job>& jobs_;
  const BatchSettings& settings_;
  BatchObserver& observer_;
  // The pictures of the jobs being converted take their memory from it together.
  MemoryBudget budget_;
  std::atomic<std::size_t> next_{0};
  // Guards what follows and the calls to the observer.
  std::mutex mutex_;
  std::vector<Outcome> outcomes_;
  std::vector<char> done_;
  std::size_t told_ = 0;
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
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& e) {
    return e.what();
  }
}

int WorkersFor(const std::vector<Job>& jobs, const Options& options) {
  return int(std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(options.jobs), jobs.size())));
}

BatchSettings BatchSettingsOf(const std::vector<Job>& jobs, const Options& options) {
  return {WorkersFor(jobs, options), options.memory, options.force};
}

void ConvertJobs(const std::vector<Job>& jobs, const BatchSettings& settings, BatchObserver& observer) {
  const int workers = int(std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(settings.workers), jobs.size())));
  if (workers == 1) return RunInTurn(jobs, settings, observer);
  Workers pool(jobs, settings, observer);
  pool.Run(workers);
}

bool RunBatch(const std::vector<Job>& jobs, const Options& options) {
  Printer printer(jobs, options.quiet);
  ConvertJobs(jobs, BatchSettingsOf(jobs, options), printer);
  return printer.AllConverted();
}

}  // namespace kelvane
