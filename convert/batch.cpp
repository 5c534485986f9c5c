#include "batch.h"

#include <cstdio>
#include <exception>

#include "conversion.h"
#include "progress.h"
#include "whole_file.h"

namespace kelvane {

namespace {

void Report(Progress& progress, const std::string& name, const std::string& message) {
  progress.Clear();
  std::fflush(stdout);
  std::fprintf(stderr, "kelvane-convert: %s: %s\n", name.c_str(), message.c_str());
}

// Reads source with the direction's reader, as the window's batch does, and writes the
// picture store to target whole or not at all. Returns true when the source's picture
// data ended early.
bool Convert(const Job& job, Direction direction, WholeFileWriter& writer) {
  const bool cut_short = LoadSource(job.source, direction);
  writer.Write(job.target, direction);
  return cut_short;
}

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
      std::printf("%s -> %s\n", job.source.c_str(), job.target.c_str());
    }
  }
  return all_converted;
}

}  // namespace kelvane
