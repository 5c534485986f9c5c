#include "jobs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "file_names.h"
#include "quoting.h"

namespace kelvane {

namespace {

std::string SourceExtension(Direction direction) {
  return direction == Direction::BmpToAni ? ".BMP" : ".ANI";
}

std::string TargetOf(const Options& options, const std::string& source) {
  if (!options.output.empty()) return options.output;
  if (!options.output_dir.empty()) {
    return JoinPath(options.output_dir, OutputName(ExtractFileName(source), options.direction));
  }
  return OutputName(source, options.direction);
}

// The regular files of dir (links followed) with the source extension, sorted by name.
std::vector<std::string> ListFolder(const std::string& dir, Direction direction, std::error_code& ec) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (UpperCase(ExtractFileExt(name)) == SourceExtension(direction) && it->is_regular_file(type_ec)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A source of the run, with its file's identity when it exists.
struct SourceFile {
  std::string name;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;

  static SourceFile Of(const std::string& name) {
    struct stat st {};
    const bool exists = ::stat(name.c_str(), &st) == 0;
    return {name, exists, exists ? st.st_dev : 0, exists ? st.st_ino : 0};
  }
};

// The source that target names, by its name or as the same file, or nullptr.
const SourceFile* SourceAt(const std::vector<SourceFile>& sources, const std::string& target) {
  for (const SourceFile& s : sources) {
    if (s.name == target) return &s;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return nullptr;
  for (const SourceFile& s : sources) {
    if (s.exists && s.device == st.st_dev && s.inode == st.st_ino) return &s;
  }
  return nullptr;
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
  // first's output, so it fails instead. An output that is another job's source, by
  // name or as the same file, fails too: writing it would replace a file that this run
  // reads (photo.ani -> photo.bmp beside photo.bmp), before or after it is read.
  std::vector<SourceFile> sources;
  for (const Job& job : jobs) {
    if (job.failure.empty()) sources.push_back(SourceFile::Of(job.source));
  }
  std::map<std::string, std::string> source_of_target;
  for (Job& job : jobs) {
    if (!job.failure.empty()) continue;
    job.own_output = WritesOverSource(job.source, job.target);
    if (job.own_output) continue;
    if (const SourceFile* read = SourceAt(sources, job.target)) {
      job.failure = read->name == job.target
                        ? "its output " + QuoteName(job.target) + " is a source of this run too; not written"
                        : "its output " + QuoteName(job.target) + " is the same file as the source " +
                              QuoteName(read->name) + "; not written";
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
