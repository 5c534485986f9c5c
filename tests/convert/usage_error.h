#pragma once
// The check of a command line that kelvane-convert refuses before it touches a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_convert.h"

namespace kelvane::test {

// What kelvane-convert prints on standard error for a command line it cannot run.
inline std::string UsageErrorText(const std::string& message) {
  return "kelvane-convert: " + message + "\nTry 'kelvane-convert --help' for more information.\n";
}

// Runs kelvane-convert with args in cwd and expects exit status 2 with message.
inline void ExpectUsageError(const std::string& cwd, const std::vector<std::string>& args, const std::string& message) {
  const RunResult run = RunConvert(cwd, args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, UsageErrorText(message));
}

}  // namespace kelvane::test
