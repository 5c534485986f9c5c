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

// The failure being handled, an exception thrown while source was converted, as the
// message of source's line. Called inside a catch block.
std::string FailureMessage(const std::string& source);

// How many workers RunBatch uses for jobs.
int WorkersFor(const std::vector<Job>& jobs, const Options& options);

}  // namespace kelvane
