#include "commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "application.h"
#include "background_work.h"
#include "batch.h"
#include "bitmap.h"
#include "errors.h"
#include "file_list_box.h"
#include "file_names.h"
#include "image_view.h"
#include "listed_batch.h"
#include "option_choices.h"
#include "options.h"
#include "picture_store.h"
#include "quoting.h"
#include "save_dialog.h"
#include "store_loading.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// The run-time's code for a file it may not create or replace: "File access denied".
constexpr int kAccessDenied = 5;

// What format's writer says when it cannot create target.
[[noreturn]] void ThrowCannotCreate(const FileFormat& format, const std::string& target) {
  if (format.id == FormatId::Ani) throw InOutError(kAccessDenied);
  throw FileCreateError(target);
}

// The signal handlers that remove a half-written output when the program is ended, for
// as many workers as a batch runs.
int BatchWorkers() {
  static const int workers = [] {
    const int cpus = UsableCpus();
    InstallInterruptCleanup(cpus);
    return cpus;
  }();
  return workers;
}

}  // namespace

void WriteStore(const FileFormat& format, const std::string& target) {
  // Opening a FIFO for writing waits for a reader, a device takes the bytes somewhere
  // else: a picture is written as a regular file only.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) ThrowCannotCreate(format, target);
  // A folder, a file that may not be written, or a name that cannot be made there: the
  // writer fails as it does in place, with its own message, before writing anything.
  const std::string folder = ExtractFileDir(target).empty() ? std::string(".") : ExtractFileDir(target);
  if (exists ? S_ISDIR(st.st_mode) || ::access(target.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK) != 0) {
    format.save(target);
    return;
  }
  // Written whole into a file of its own, which then takes the name in one step: a write
  // that fails (a full disk) leaves the file that was there as it was. The user has
  // agreed to replace it in the dialog.
  BatchWorkers();  // for the cleanup should the program be ended meanwhile
  WholeFileWriter writer(0, true);
  writer.Write(target, format.save);
}

QImage BmpPreviewPicture(const std::string& path) {
  Bitmap bitmap;
  try {
    bitmap.LoadFromFile(path);
  } catch (const std::exception&) {
    return {};
  }
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return {};
  QImage picture(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      line[x] = ToQRgb(bitmap.Pixel(x, y));
    }
  }
  return picture;
}

bool SaveWithDialog(SaveDialog& dialog, const FileListBox& list, const FileFormat& format) {
  dialog.Directory = list.Directory();
  if (!dialog.Execute()) return false;
  const std::string target = dialog.FileName;
  ConcerningFile(target, [&] { WriteStore(format, target); });
  return true;
}

namespace {

// Tells the summary of each outcome and the progress dialog how far the batch is; the
// window's thread asks for the status while the workers tell outcomes.
class ListedBatchProgress final : public BatchObserver {
 public:
  explicit ListedBatchProgress(const ListedBatch& batch) : batch_(batch) {}

  void Next(std::size_t i) override {
    const std::lock_guard lock(mutex_);
    next_ = i;
  }
  void Done(std::size_t i, const JobOutcome& outcome) override {
    const std::lock_guard lock(mutex_);
    summary_.Add(batch_.jobs[i], outcome, batch_.directory);
    done_ = i + 1;
  }
  bool Stopped() override { return stop_ != nullptr && *stop_; }

  void StopWith(const std::atomic<bool>& stop) { stop_ = &stop; }
  WorkStatus Status() {
    const std::lock_guard lock(mutex_);
    const std::size_t total = batch_.jobs.size();
    WorkStatus status{int(done_), int(total), ""};
    if (next_ < total) {
      status.text = "File " + std::to_string(next_ + 1) + " of " + std::to_string(total) + ": " +
                    EscapeControls(ExtractFileName(batch_.jobs[next_].source));
    }
    return status;
  }
  // Once the batch has ended.
  const BatchSummary& Summary() const { return summary_; }

 private:
  const ListedBatch& batch_;
  const std::atomic<bool>* stop_ = nullptr;
  std::mutex mutex_;
  BatchSummary summary_;
  std::size_t next_ = 0;
  std::size_t done_ = 0;
};

// How many of the outputs the question about replacing them names.
constexpr std::size_t kNamesAsked = 5;

}  // namespace

void SaveAllListed(QWidget* owner, const FileListBox& list, const FileFormat& target) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Item(i));
  ListedBatch batch = PlanListedBatch(list.Directory(), entries, target);

  Replacing replacing = Replacing::None;
  if (!batch.existing.empty()) {
    const std::size_t n = batch.existing.size();
    const std::string text = n == 1 ? "A file that this would write exists already."
                                    : std::to_string(n) + " files that this would write exist already.";
    const std::string beneath = "Replace " + FirstNames(batch, batch.existing, kNamesAsked) +
                                " with the converted pictures, or skip " + (n == 1 ? "it" : "them") + "?";
    switch (AskThreeWays(text, beneath, n == 1 ? "Replace" : "Replace them", n == 1 ? "Skip" : "Skip them")) {
      case Answer::Cancel: return;
      case Answer::Yes: replacing = Replacing::All; break;
      case Answer::No: break;
    }
  }

  const int workers = BatchWorkers();
  ListedBatchProgress progress(batch);
  RunWithProgress(
      owner,
      [&](const std::atomic<bool>& stop) {
        progress.StopWith(stop);
        RunListedBatch(batch, replacing, workers, progress);
      },
      [&] { return progress.Status(); });

  const BatchSummary& summary = progress.Summary();
  std::string text = "Done !";
  if (!summary.AllWell()) text = summary.failed() != 0 ? "Not every file was converted." : "Cancelled.";
  ShowSummary(text, summary.Counts(), summary.Details(), summary.failed() != 0);
}

namespace {

// The one job's outcome, as the converter's workers tell it.
class OneOutcome final : public BatchObserver {
 public:
  void Done(std::size_t, const JobOutcome& outcome) override { outcome_ = outcome; }
  bool Stopped() override { return stop_ != nullptr && *stop_; }
  void StopWith(const std::atomic<bool>& stop) { stop_ = &stop; }
  const JobOutcome& Outcome() const { return outcome_; }

 private:
  const std::atomic<bool>* stop_ = nullptr;
  JobOutcome outcome_{JobOutcome::Kind::NotRun, ""};
};

}  // namespace

std::string ExportWithArguments(QWidget* owner, const std::vector<std::string>& arguments, bool force) {
  Options options = OptionsOf(arguments);
  options.force = force;
  const std::vector<Job> jobs = CollectJobs(options);
  const std::string target = jobs.empty() ? options.output : jobs.front().target;
  BatchSettings settings = BatchSettingsOf(jobs, options);
  settings.workers = std::min(settings.workers, BatchWorkers());
  OneOutcome outcome;
  RunWithProgress(
      owner,
      [&](const std::atomic<bool>& stop) {
        outcome.StopWith(stop);
        ConvertJobs(jobs, settings, outcome);
      },
      [&] { return WorkStatus{0, 1, std::string("Writing ") + EscapeControls(ExtractFileName(target))}; });
  const JobOutcome& done = outcome.Outcome();
  switch (done.kind) {
    case JobOutcome::Kind::Converted: return target;
    case JobOutcome::Kind::NotRun: throw FileFailure("Cancelled: nothing was written", target);
    case JobOutcome::Kind::Skipped:
    case JobOutcome::Kind::Failed: break;
  }
  throw FileFailure(done.message, target);
}

}  // namespace kelvane
