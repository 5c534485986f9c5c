#include "jobs.h"

#include <map>
#include <system_error>
#include <utility>

#include "directory_scan.h"
#include "file_names.h"

namespace kelvane {

namespace {

std::string SourceMask(Direction direction) { return direction == Direction::BmpToAni ? "*.bmp" : "*.ani"; }

std::string TargetOf(const Options& options, const std::string& source) {
  if (!options.output.empty()) return options.output;
  if (!options.output_dir.empty()) {
    return JoinPath(options.output_dir, OutputName(ExtractFileName(source), options.direction));
  }
  return OutputName(source, options.direction);
}

// The names of dir that a folder argument converts: the files that the window's list shows
// under the source extension's mask, in its order, and also the names that cannot be
// followed (a dangling link, a loop), which then fail as they do when named as a FILE.
std::vector<std::string> ListFolder(const std::string& dir, Direction direction, std::error_code& ec) {
  std::vector<std::string> names;
  for (FolderEntry& entry : kelvane::ListFolder(dir, SourceMask(direction), ec)) {
    if (entry.kind == EntryKind::File || entry.kind == EntryKind::Unresolved) names.push_back(std::move(entry.name));
  }
  return names;
}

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
    const std::vector<std::string> names = ListFolder(input, options.direction, ec);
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
  // first's output, so it fails instead.
  std::map<std::string, std::string> source_of_target;
  for (Job& job : jobs) {
    if (!job.failure.empty()) continue;
    job.own_output = WritesOverSource(job.source, job.target);
    if (job.own_output) continue;
    const auto [first, added] = source_of_target.emplace(job.target, job.source);
    if (!added) job.failure = "its output " + job.target + " is the output of " + first->second + " too";
  }
  return jobs;
}

}  // namespace kelvane
