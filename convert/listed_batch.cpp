#include "listed_batch.h"

#include <sys/stat.h>

#include <utility>

#include "convert_file.h"
#include "existing_output.h"
#include "file_names.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// name within directory, as the list shows it.
std::string InFolder(const std::string& name, const std::string& prefix) {
  return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// The messages name the files by their paths; within one folder the names alone say it.
std::string WithoutFolder(std::string text, const std::string& prefix) {
  if (prefix.size() <= 1) return text;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    text.erase(at, prefix.size());
  }
  return text;
}

std::string FolderPrefix(const std::string& directory) {
  return directory.ends_with('/') ? directory : directory + "/";
}

// A warning as the window says it, without the converter's "warning: ".
std::string Warning(const std::string& text) {
  constexpr std::string_view kWarning = "warning: ";
  return text.starts_with(kWarning) ? text.substr(kWarning.size()) : text;
}

// Tells observer of the undecided jobs' outcomes, which the engine numbers among
// themselves, by their places in the batch, each in its turn with the decided ones.
class InBatchOrder final : public BatchObserver {
 public:
  InBatchOrder(const ListedBatch& batch, std::vector<std::size_t> places, BatchObserver& observer)
      : batch_(batch), places_(std::move(places)), observer_(observer) {}

  void Next(std::size_t i) override { observer_.Next(i < places_.size() ? places_[i] : batch_.jobs.size()); }
  void Done(std::size_t i, const JobOutcome& outcome) override {
    TellDecidedBefore(places_[i]);
    observer_.Done(places_[i], outcome);
    told_ = places_[i] + 1;
  }
  bool Stopped() override { return observer_.Stopped(); }

  // The decided jobs before place, not told yet.
  void TellDecidedBefore(std::size_t place) {
    for (; told_ < place; ++told_) {
      if (batch_.decided[told_]) observer_.Done(told_, *batch_.decided[told_]);
    }
  }

 private:
  const ListedBatch& batch_;
  std::vector<std::size_t> places_;
  BatchObserver& observer_;
  std::size_t told_ = 0;
};

}  // namespace

ListedBatch PlanListedBatch(const std::string& directory, const std::vector<std::string>& entries,
                            const FileFormat& target) {
  Options options;
  options.conversion.to = &target;
  options.conversion.store_corner = true;
  for (const std::string& entry : entries) options.inputs.push_back(JoinPath(directory, entry));
  ListedBatch batch;
  batch.directory = directory;
  batch.jobs = CollectJobs(options);
  batch.decided.resize(batch.jobs.size());
  for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
    Job& job = batch.jobs[i];
    // A file that appears under the output's name while the batch runs is kept too.
    job.keep_existing = true;
    if (job.own_output || job.target.empty()) continue;
    const OutputLookup output = LookUpOutput(job.target);
    if (!output.exists) continue;
    // Not a file that an output could replace (a folder, a link that leads nowhere):
    // the writer says why it cannot write there.
    if (!S_ISREG(output.mode) || output.follow_error != 0) {
      job.keep_existing = false;
      continue;
    }
    // The source itself under another name is skipped, as the job would be when it
    // runs, also where the name is another entry's (a hard link listed beside it).
    struct stat source {};
    if (output.id && ::stat(job.source.c_str(), &source) == 0 && FileId::Of(source) == *output.id) {
      if (!job.failure.empty()) batch.decided[i] = JobOutcome{JobOutcome::Kind::Skipped, kOwnOutputWarning};
      continue;
    }
    if (const std::string kind = KeptFileKind(job.target); !kind.empty()) {
      batch.decided[i] = JobOutcome{JobOutcome::Kind::Skipped,
                                    "its output " + QuoteName(job.target) + " is " + kind + "; kept"};
      continue;
    }
    if (job.failure.empty()) batch.existing.push_back(i);
  }
  return batch;
}

void RunListedBatch(ListedBatch& batch, Replacing replacing, int workers, BatchObserver& observer) {
  if (replacing == Replacing::All) {
    for (const std::size_t i : batch.existing) batch.jobs[i].keep_existing = false;
  }
  std::vector<Job> run;
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
    if (batch.decided[i]) continue;
    run.push_back(batch.jobs[i]);
    places.push_back(i);
  }
  InBatchOrder ordered(batch, std::move(places), observer);
  if (run.empty()) {
    observer.Next(0);
  } else {
    BatchSettings settings;
    settings.workers = workers;
    settings.memory = DefaultMemoryBudget();
    ConvertJobs(run, settings, ordered);
  }
  ordered.TellDecidedBefore(batch.jobs.size());
}

void BatchSummary::Add(const Job& job, const JobOutcome& outcome, const std::string& directory) {
  const std::string prefix = FolderPrefix(directory);
  const std::string source = InFolder(job.source, prefix);
  switch (outcome.kind) {
    case JobOutcome::Kind::Converted: {
      ++converted_;
      std::string line = source + " -> " + InFolder(job.target, prefix);
      if (outcome.cut_short) line += " (its data ends early; the rest is black)";
      if (!outcome.warning.empty()) line += " (" + WithoutFolder(Warning(outcome.warning), prefix) + ")";
      converted_lines_.push_back(std::move(line));
      return;
    }
    case JobOutcome::Kind::Skipped:
      ++skipped_;
      skipped_lines_.push_back(source + ": " + WithoutFolder(Warning(outcome.message), prefix));
      return;
    case JobOutcome::Kind::Failed:
      ++failed_;
      failed_lines_.push_back(source + ": " + WithoutFolder(outcome.message, prefix));
      return;
    case JobOutcome::Kind::NotRun:
      ++not_run_;
      not_run_lines_.push_back(source);
      return;
  }
}

std::string BatchSummary::Counts() const {
  const auto files = [](int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
  std::string counts = files(converted_) + " converted";
  if (skipped_ != 0) counts += ", " + std::to_string(skipped_) + " skipped";
  if (failed_ != 0) counts += ", " + std::to_string(failed_) + " failed";
  if (not_run_ != 0) counts += ", " + std::to_string(not_run_) + " not converted (cancelled)";
  return counts + ".";
}

std::string BatchSummary::Details() const {
  std::string details;
  const auto part = [&details](const char* heading, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    if (!details.empty()) details += "\n";
    details += heading;
    details += "\n";
    for (const std::string& line : lines) details += "  " + EscapeControls(line) + "\n";
  };
  part("Failed:", failed_lines_);
  part("Skipped:", skipped_lines_);
  part("Not converted (cancelled):", not_run_lines_);
  part("Converted:", converted_lines_);
  return details;
}

std::string FirstNames(const ListedBatch& batch, const std::vector<std::size_t>& jobs, std::size_t few) {
  const std::string prefix = FolderPrefix(batch.directory);
  std::string names;
  const std::size_t shown = jobs.size() > few ? few : jobs.size();
  for (std::size_t n = 0; n < shown; ++n) {
    if (n != 0) names += n + 1 == jobs.size() ? " and " : ", ";
    names += EscapeControls(InFolder(batch.jobs[jobs[n]].target, prefix));
  }
  if (shown < jobs.size()) {
    const std::size_t others = jobs.size() - shown;
    names += " and " + std::to_string(others) + (others == 1 ? " other" : " others");
  }
  return names;
}

}  // namespace kelvane
