#pragma once
// What a run converts: one job per source file, in the order of the arguments and,
// within a folder, in name order.

#include <string>
#include <vector>

#include "options.h"

namespace kelvane {

struct Job {
  std::string source;  // as given, or the folder given joined with the file's name
  std::string target;
  std::string failure;  // set when the argument could not even be listed
  bool own_output = false;  // writing target would write over source: skipped
  std::string notice = {};  // a folder argument that gives no source: said, nothing converted
  Conversion conversion = {};  // the run's formats and settings
};

// True when a header named target would hide a standard header of C, C++ or POSIX
// ("stdint.h", "String.h") from a source that includes it, were its folder on the
// include path.
bool HidesStandardHeader(const std::string& target);

// Expands the inputs into jobs. A folder that cannot be listed becomes one job carrying
// its failure. Throws UsageError when -o is given a folder.
std::vector<Job> CollectJobs(const Options& options);

}  // namespace kelvane
