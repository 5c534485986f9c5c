#pragma once
// Runs the built kelvane-convert as a child process and collects what it printed.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::test {

struct RunResult {
  int status = -1;      // exit status, or -1 when ended by a signal
  int signal = 0;       // the signal that ended it, or 0
  bool timed_out = false;  // killed by the runner after RunLimits::timeout_seconds
  std::string out;      // standard output
  std::string err;      // standard error
};

struct RunLimits {
  std::uint64_t max_file_bytes = 0;  // RLIMIT_FSIZE for the child; 0 for none
  std::uint64_t max_address_space = 0;  // RLIMIT_AS for the child (ulimit -v); 0 for none
  bool ignore_file_size_signal = false;  // a write past the limit then fails instead of killing
  int timeout_seconds = 60;  // then the run is killed, so that a hanging run fails its test alone
  // When set, the run is sent this signal once it has printed kill_after_lines lines on
  // standard output, after another kill_delay_us microseconds.
  int kill_signal = 0;
  int kill_after_lines = 1;
  int kill_delay_us = 0;
};

// The built kelvane-convert, by its full path.
std::string KelvaneConvertPath();

// Runs kelvane-convert with args in the folder cwd; standard input is empty. The child
// dumps no core.
RunResult RunConvert(const std::string& cwd, const std::vector<std::string>& args, const RunLimits& limits = {});

}  // namespace kelvane::test
