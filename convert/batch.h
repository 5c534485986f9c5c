#pragma once
// Converting the jobs of a run one after the other, reporting each.

#include <vector>

#include "jobs.h"

namespace kelvane {

// Converts every job, going on after a failure. Failures and skips are reported on
// standard error as "kelvane-convert: NAME: MESSAGE"; each converted file gets a line on
// standard output unless quiet. Returns true when no job failed.
bool RunBatch(const std::vector<Job>& jobs, Direction direction, bool quiet);

}  // namespace kelvane
