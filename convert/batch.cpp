#include "batch.h"

#include <cstdio>
#include <exception>

#include "conversion.h"
#include "format_conversion.h"
#include "progress.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// Prints "kelvane-convert: NAME: MESSAGE" as one line, after every line printed
// before it on standard output. Control characters are escaped: in the name by its
// quoting, in the message (which may hold a name as a reader gave it) one by one.
void Report(Progress& progress, const std::string& name, const std::string& message) {
  progress.Clear();
  std::fflush(stdout);
  std::string text = message;
  const std::string quoted = QuoteName(name);
  if (quoted != name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + quoted.size())) {
      text.replace(at, name.size(), quoted);
    }
  }
  std::fprintf(stderr, "kelvane-convert: %s: %s\n", quoted.c_str(), EscapeControls(text).c_str());
  std::fflush(stderr);
}

// Reads source as its format and writes target whole or not at all. Returns true when
// the source's picture data ended early.
bool Convert(const Job& job, Direction, WholeFileWriter& writer) { return ConvertJob(job, writer); }

}  // namespace

bool RunBatch(const std::vector<Job>& jobs, Direction direction, bool quiet) {
  bool all_converted = true;
  Progress progress(jobs.size());
  WholeFileWriter writer;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    progress.Update(i, job.source);
    if (!job.failure.empty()) {
      Report(progress, job.source, job.failure);
      all_converted = false;
      continue;
    }
    if (job.own_output) {
      Report(progress, job.source, "warning: the output would be the input itself; skipped");
      continue;
    }
    bool cut_short = false;
    try {
      cut_short = Convert(job, direction, writer);
    } catch (const std::exception& e) {
      Report(progress, job.source, e.what());
      all_converted = false;
      continue;
    }
    if (cut_short) Report(progress, job.source, "warning: the picture's data ends early; the rest is black");
    if (!quiet) {
      progress.Clear();
      std::printf("%s -> %s\n", QuoteName(job.source).c_str(), QuoteName(job.target).c_str());
    }
  }
  return all_converted;
}

}  // namespace kelvane
