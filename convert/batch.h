#pragma once
// Converting the jobs of a run, by one worker or several side by side, reporting each in
// the order of the jobs.

#include <string>
#include <vector>

#include "jobs.h"
#include "options.h"

namespace kelvane {

// Converts every job, going on after a failure, with options.jobs workers (at most one
// per job). Failures and skips are reported on standard error as "kelvane-convert: NAME:
// MESSAGE"; each converted file gets a line on standard output unless quiet. Lines come
// out in the jobs' order, whichever worker finishes first. Returns true when no job
// failed. InstallInterruptCleanup must have been told of as many workers.
bool RunBatch(const std::vector<Job>& jobs, const Options& options);

// Prints "kelvane-convert: NAME: MESSAGE" as one line on standard error, after every
// line printed before it on standard output. The name is quoted; the message is printed
// as it was made, where the names it holds are quoted already, with any control
// character left in it escaped so that it stays one line.
void Report(const std::string& name, const std::string& message);

// Reports a converted file's warnings: that its data ended early (cut_short), and
// warning, when there is one.
void ReportWarnings(const std::string& source, bool cut_short, const std::string& warning);

// The failure being handled, an exception thrown while source was converted, as the
// message of source's line. Called inside a catch block.
std::string FailureMessage(const std::string& source);

// How many workers RunBatch uses for jobs.
int WorkersFor(const std::vector<Job>& jobs, const Options& options);

}  // namespace kelvane
