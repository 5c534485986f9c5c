#include "build_outputs.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "batch.h"
#include "errors.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// name as a word of a Make rule. Make ends a name at a space unless a backslash comes
// before it, and a backslash is taken for one that escapes the space only when an odd
// number of them comes before it: each backslash before a space is doubled first.
std::string MakeWord(const std::string& name) {
  std::string word;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\n' || c == '\r') {
      throw Error("the name " + QuoteName(name) + " holds a line break, which a dependency file cannot hold");
    }
    if (c == ' ' || c == '\t') {
      for (std::size_t j = i; j > 0 && name[j - 1] == '\\'; --j) word += '\\';
      word += '\\';
      word += c;
    } else if (c == '$') {
      word += "$$";
    } else if (c == '#') {
      word += "\\#";
    } else {
      word += c;
    }
  }
  return word;
}

}  // namespace

std::vector<BuildOutput> OutputsOf(const std::vector<Job>& jobs) {
  std::vector<BuildOutput> outputs;
  for (const Job& job : jobs) {
    if (!job.failure.empty() || !job.notice.empty() || job.own_output || job.target == kStandardOutput) continue;
    outputs.push_back({job.target, {job.source}});
  }
  return outputs;
}

std::vector<BuildOutput> OutputsOf(const CSheet& sheet) {
  BuildOutput output{sheet.target, {}};
  for (const Job& job : sheet.jobs) output.sources.push_back(job.source);
  return {output};
}

bool PrintOutputs(const std::vector<Job>& jobs) {
  bool all = true;
  for (const Job& job : jobs) {
    if (!job.failure.empty()) {
      Report(job.source, job.failure);
      all = false;
    } else if (!job.notice.empty()) {
      Report(job.source, "warning: " + job.notice);
    }
  }
  for (const BuildOutput& output : OutputsOf(jobs)) std::printf("%s\n", output.target.c_str());
  return all;
}

void PrintOutputs(const CSheet& sheet) { std::printf("%s\n", sheet.target.c_str()); }

std::string DependencyRule(const std::vector<BuildOutput>& outputs) {
  if (outputs.empty()) return "";
  // Appended a piece at a time: GCC 12 at -O3 warns, wrongly, of overlapping copies
  // (-Wrestrict) in " " + MakeWord(name).
  std::string rule;
  for (const BuildOutput& output : outputs) {
    if (!rule.empty()) rule += ' ';
    rule += MakeWord(output.target);
  }
  rule += ':';
  for (const BuildOutput& output : outputs) {
    for (const std::string& source : output.sources) {
      rule += ' ';
      rule += MakeWord(source);
    }
  }
  rule += '\n';
  return rule;
}

bool WriteDepfile(const std::string& path, const std::vector<BuildOutput>& outputs) {
  try {
    std::string rule;
    try {
      rule = DependencyRule(outputs);
    } catch (const Error& e) {
      ThrowCannotWrite(path, e.what());
    }
    WholeFileWriter writer;
    writer.Write(path, std::span(reinterpret_cast<const std::uint8_t*>(rule.data()), rule.size()),
                 "the dependency file was not written");
  } catch (const Error& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "kelvane-convert: %s\n", EscapeControls(e.what()).c_str());
    return false;
  }
  return true;
}

}  // namespace kelvane
