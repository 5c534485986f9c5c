// The memory budget of the workers of a run: who takes memory at once, who waits, and
// that jobs waiting for each other go on. Threads wait for each other through latches
// and the budget's own count of waiting requests, never through sleeps: a step that
// must not happen yet is checked while the thread that would take it is known to wait.

#include "memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <optional>
#include <thread>

namespace kelvane {
namespace {

TEST(MemoryBudget, JobsThatFitTakeAtOnceAndGiveBackAtTheirEnd) {
  MemoryBudget budget(100);
  std::optional<MemoryBudget::Job> a(std::in_place, budget);
  MemoryBudget::Job b(budget);
  a->Reserve(40);
  b.Reserve(60);  // exactly the budget
  EXPECT_EQ(budget.held(), 100u);
  a.reset();
  EXPECT_EQ(budget.held(), 60u);
  EXPECT_EQ(b.held(), 60u);
}

// TryReserve takes what fits, or what a job alone may take, and nothing where Reserve
// would wait.
TEST(MemoryBudget, TryReserveTakesNothingWhereReserveWouldWait) {
  MemoryBudget budget(100);
  MemoryBudget::Job a(budget);
  EXPECT_TRUE(a.TryReserve(150));  // alone: over the budget, as Reserve would
  MemoryBudget::Job b(budget);
  EXPECT_FALSE(b.TryReserve(1));
  EXPECT_EQ(b.held(), 0u);
  EXPECT_EQ(budget.held(), 150u);
}

// A picture up to kMostTimesBudget times the budget is reserved (and runs alone); one
// over it is refused by its size before anything is taken; without a job, as in the
// window, nothing is counted or refused.
TEST(MemoryBudget, ReservePictureRefusesWhatWouldTakeManyTimesTheBudget) {
  constexpr std::uint64_t kMiB = 1 << 20;
  ReservePicture(std::uint64_t(1) << 40, 1, 1);
  MemoryBudget budget(64 * kMiB);
  MemoryBudget::Job job(budget);
  ReservePicture(kMostTimesBudget * 64 * kMiB, 100, 200);
  EXPECT_EQ(job.held(), kMostTimesBudget * 64 * kMiB);
  MemoryBudget budget2(64 * kMiB);
  MemoryBudget::Job job2(budget2);
  try {
    ReservePicture(kMostTimesBudget * 64 * kMiB + 1, 8192, 4096);
    ADD_FAILURE() << "not refused";
  } catch (const PictureOverBudget& e) {
    EXPECT_STREQ(e.what(), "its picture of 8192 x 4096 would take 257 MB, more than the 64 MB that --memory allows");
  }
  EXPECT_EQ(job2.held(), 0u);
}

TEST(MemoryBudget, ReserveMemoryTakesForTheJobOfTheCallingThread) {
  MemoryBudget budget(100);
  ReserveMemory(500);  // no job on this thread, as in the window: nothing is counted
  EXPECT_EQ(budget.held(), 0u);
  {
    MemoryBudget::Job job(budget);
    ReserveMemory(30);
    std::thread other([] { ReserveMemory(1000); });  // a thread without a job
    other.join();
    EXPECT_EQ(job.held(), 30u);
    EXPECT_EQ(budget.held(), 30u);
  }
  ReserveMemory(500);
  EXPECT_EQ(budget.held(), 0u);
}

TEST(MemoryBudget, AJobThatWouldGoOverWaitsForAnotherToEnd) {
  MemoryBudget budget(100);
  std::optional<MemoryBudget::Job> first(std::in_place, budget);
  first->Reserve(60);
  std::atomic<bool> granted = false;
  std::thread second([&] {
    MemoryBudget::Job job(budget);
    job.Reserve(60);
    granted = true;
    EXPECT_EQ(budget.held(), 60u);  // the first job's 60 were given back
  });
  budget.AwaitWaiting(1);
  EXPECT_FALSE(granted);
  EXPECT_EQ(budget.held(), 60u);
  first.reset();
  second.join();
  EXPECT_TRUE(granted);
  EXPECT_EQ(budget.held(), 0u);
}

TEST(MemoryBudget, APictureOverTheBudgetRunsAlone) {
  MemoryBudget budget(100);
  std::optional<MemoryBudget::Job> small(std::in_place, budget);
  small->Reserve(10);
  std::latch big_granted(1);
  std::latch big_may_end(1);
  std::atomic<bool> later_granted = false;
  std::thread big([&] {
    MemoryBudget::Job job(budget);
    job.Reserve(250);
    big_granted.count_down();
    big_may_end.wait();
  });
  budget.AwaitWaiting(1);
  // A younger job that would fit does not go ahead of the big one, which would then wait
  // for ever behind a stream of small ones.
  std::thread later([&] {
    MemoryBudget::Job job(budget);
    job.Reserve(10);
    later_granted = true;
  });
  budget.AwaitWaiting(2);
  EXPECT_EQ(budget.held(), 10u);

  small.reset();  // the big one is alone now
  big_granted.wait();
  EXPECT_EQ(budget.held(), 250u);
  EXPECT_FALSE(later_granted);  // 260 would go over, and the big one runs

  big_may_end.count_down();
  big.join();
  later.join();
  EXPECT_TRUE(later_granted);
  EXPECT_EQ(budget.held(), 0u);
}

TEST(MemoryBudget, JobsWaitingForEachOthersMemoryLetTheOldestGoOn) {
  MemoryBudget budget(100);
  std::optional<MemoryBudget::Job> older(std::in_place, budget);
  MemoryBudget::Job younger(budget);
  older->Reserve(60);
  younger.Reserve(30);
  // Each wants 50 more; neither fits while the other holds its share.
  std::thread older_more([&] { older->Reserve(50); });
  budget.AwaitWaiting(1);  // the younger one still runs: the older one waits for it
  EXPECT_EQ(older->held(), 60u);
  std::atomic<bool> younger_granted = false;
  std::thread younger_more([&] {
    younger.Reserve(50);
    younger_granted = true;
  });
  older_more.join();  // both waited: the older one went on, over the budget
  EXPECT_EQ(older->held(), 110u);
  budget.AwaitWaiting(1);
  EXPECT_FALSE(younger_granted);
  EXPECT_EQ(younger.held(), 30u);

  older.reset();
  younger_more.join();
  EXPECT_TRUE(younger_granted);
  EXPECT_EQ(younger.held(), 80u);
  EXPECT_EQ(budget.held(), 80u);
}

// Many jobs of random-ish sizes on a few threads, some over the budget: every one ends,
// and at the end nothing is held.
TEST(MemoryBudget, WorkersAlwaysFinish) {
  MemoryBudget budget(1000);
  std::atomic<int> next = 0;
  std::atomic<int> done = 0;
  constexpr int kJobs = 400;
  const auto work = [&] {
    for (int i = next++; i < kJobs; i = next++) {
      MemoryBudget::Job job(budget);
      for (int part = 0; part < 3; ++part) ReserveMemory(std::uint64_t((i * 37 + part * 211) % 700));
      ++done;
    }
  };
  std::thread workers[4] = {std::thread(work), std::thread(work), std::thread(work), std::thread(work)};
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(done, kJobs);
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace kelvane
