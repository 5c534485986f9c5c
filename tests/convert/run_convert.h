#pragma once
// Runs the built kelvane-convert as a child process and collects what it printed.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::test {

struct RunResult {
  int status = -1;      // exit status, or -1 when ended by a signal
  int signal = 0;       // the signal that ended it, or 0
  std::string out;      // standard output
  std::string err;      // standard error
};

struct RunLimits {
  std::uint64_t max_file_bytes = 0;  // RLIMIT_FSIZE for the child; 0 for none
  bool ignore_file_size_signal = false;  // a write past the limit then fails instead of killing
};

// Runs kelvane-convert with args in the folder cwd; standard input is empty.
RunResult RunConvert(const std::string& cwd, const std::vector<std::string>& args, const RunLimits& limits = {});

}  // namespace kelvane::test
