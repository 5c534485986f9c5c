#pragma once
// What a run tells build systems: the files it would write (--print-outputs) and, once
// it has written them, a Make rule naming them and the sources they were made from
// (--depfile), as a compiler's -MD writes one.

#include <string>
#include <vector>

#include "c_sheet.h"
#include "jobs.h"

namespace kelvane {

// An output and the sources it is made from: one for a file of one picture, every
// picture of a header of several.
struct BuildOutput {
  std::string target;
  std::vector<std::string> sources;
};

// The files the jobs write: each job's output in the jobs' order, but not standard
// output (-o -), nor a job that writes nothing whatever its files hold (its output is
// its own source, a folder with no file to convert).
std::vector<BuildOutput> OutputsOf(const std::vector<Job>& jobs);
std::vector<BuildOutput> OutputsOf(const CSheet& sheet);

// Prints each output's name on a line of its own on standard output. A job that fails
// by its names alone (two sources with one output, a folder that cannot be listed) is
// reported on standard error as the run would report it, and its output is not printed.
// Returns false when one did.
bool PrintOutputs(const std::vector<Job>& jobs);
void PrintOutputs(const CSheet& sheet);

// The Make rule "OUTPUT...: SOURCE..." of outputs, with the names escaped as Make and
// Ninja read them: a space as "\ " (a backslash before it doubled), "$" as "$$" and "#" as
// "\#". Throws Error for a name that no rule can hold (a line break in it).
std::string DependencyRule(const std::vector<BuildOutput>& outputs);

// Writes DependencyRule(outputs) to path, whole or not at all. Reports a failure on
// standard error, naming the file, and returns false then.
bool WriteDepfile(const std::string& path, const std::vector<BuildOutput>& outputs);

}  // namespace kelvane
