#include "jobs.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "directory_scan.h"
#include "file_names.h"
#include "format_conversion.h"
#include "quoting.h"

namespace kelvane {

namespace {

std::string TargetOf(const Options& options, const std::string& source) {
  if (!options.output.empty()) return options.output;
  const std::string_view extension = options.conversion.to->extension;
  if (!options.output_dir.empty()) {
    return JoinPath(options.output_dir, ChangeFileExt(ExtractFileName(source), extension));
  }
  return ChangeFileExt(source, extension);
}

// The names of dir that a folder argument converts: the files that the window's list shows
// under the source formats' masks, in its order, and also the names that cannot be
// followed (a dangling link, a loop) or are no regular file (a FIFO, socket or device),
// which then fail as they do when named as a FILE. Only folders are passed over.
std::vector<std::string> ListFolder(const std::string& dir, const Conversion& conversion, std::error_code& ec) {
  std::vector<std::string> names;
  for (FolderEntry& entry : kelvane::ListFolder(dir, FolderMask(conversion), ec)) {
    if (entry.kind != EntryKind::Folder) names.push_back(std::move(entry.name));
  }
  return names;
}

// The sources of a run, by name and by file (device and inode), for finding an output
// that would replace one of them. It refers to the jobs' names, which must outlive it:
// a batch of many files holds each name once.
class SourceFiles {
 public:
  void Add(const std::string& name) {
    names_.insert(name);
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) files_.emplace(FileId{st.st_dev, st.st_ino}, &name);
  }

  // The source that target names, by its name or as the same file, or nullptr.
  const std::string* At(const std::string& target) const {
    if (const auto it = names_.find(target); it != names_.end()) return &it->get();
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return nullptr;
    const auto it = files_.find(FileId{st.st_dev, st.st_ino});
    return it == files_.end() ? nullptr : it->second;
  }

 private:
  using FileId = std::pair<dev_t, ino_t>;
  std::set<std::reference_wrapper<const std::string>, std::less<const std::string>> names_;
  std::map<FileId, const std::string*> files_;
};

}  // namespace

std::vector<Job> CollectJobs(const Options& options) {
  std::vector<Job> jobs;
  for (const std::string& input : options.inputs) {
    if (!IsDirectory(input)) {
      jobs.push_back({input, TargetOf(options, input), ""});
      continue;
    }
    if (!options.output.empty()) throw UsageError("-o names the output of one FILE, and " + input + " is a folder");
    std::error_code ec;
    const std::vector<std::string> names = ListFolder(input, options.conversion, ec);
    if (ec) {
      jobs.push_back({input, "", ec.message()});
      continue;
    }
    for (const std::string& name : names) {
      const std::string source = JoinPath(input, name);
      jobs.push_back({source, TargetOf(options, source), ""});
    }
  }
  // A job whose output is its own source is skipped. Of two sources with one output
  // (a/p.bmp and b/p.bmp into one --output-dir) the second would silently replace the
  // first's output, so it fails instead. An output that is another job's source, by
  // name or as the same file, fails too: writing it would replace a file that this run
  // reads (photo.ani -> photo.bmp beside photo.bmp), before or after it is read.
  for (Job& job : jobs) job.conversion = options.conversion;
  SourceFiles sources;
  for (const Job& job : jobs) {
    if (job.failure.empty()) sources.Add(job.source);
  }
  std::map<std::string_view, std::string_view> source_of_target;
  for (Job& job : jobs) {
    if (!job.failure.empty()) continue;
    job.own_output = WritesOverSource(job.source, job.target);
    if (job.own_output) continue;
    if (const std::string* read = sources.At(job.target)) {
      job.failure = *read == job.target
                        ? "its output " + QuoteName(job.target) + " is a source of this run too; not written"
                        : "its output " + QuoteName(job.target) + " is the same file as the source " +
                              QuoteName(*read) + "; not written";
      continue;
    }
    const auto [first, added] = source_of_target.emplace(job.target, job.source);
    if (!added) {
      job.failure = "its output " + QuoteName(job.target) + " is the output of " + QuoteName(first->second) + " too";
    }
  }
  return jobs;
}

}  // namespace kelvane
