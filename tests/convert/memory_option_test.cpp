// The memory budget a run takes when --memory does not say: a quarter of the machine's
// memory, never more than 1 GiB.

#include <gtest/gtest.h>

#include <cstdint>

#include "options.h"

namespace kelvane::test {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

TEST(MemoryOption, DefaultIsAQuarterOfTheMachinesMemoryAtMostOneGibibyte) {
  const struct {
    std::uint64_t machine;
    std::uint64_t budget;
  } cases[] = {
      {512 * kMiB, 128 * kMiB},
      {2048 * kMiB, 512 * kMiB},
      {4096 * kMiB - 4, 1024 * kMiB - 1},  // a quarter, rounded down, just under the cap
      {4096 * kMiB, 1024 * kMiB},
      {24 * 1024 * kMiB, 1024 * kMiB},  // the cap
      {0, 1024 * kMiB},                 // the machine's memory not known
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(DefaultMemoryBudget(c.machine), c.budget);
  }
  // This machine's: one of those rules.
  const std::uint64_t here = DefaultMemoryBudget();
  EXPECT_GT(here, 0u);
  EXPECT_LE(here, 1024 * kMiB);
}

}  // namespace
}  // namespace kelvane::test
