#pragma once
// One budget for the picture memory that the workers of a run hold at once. Each job
// takes its share from it before it takes the memory, and gives all of it back when the
// job ends; a job whose share would go over the budget waits for others to end.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kelvane {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : bytes_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  std::uint64_t bytes() const { return bytes_; }

  // One job's share, from its start to its end. Jobs opened earlier are older. While a
  // Job lives, ReserveMemory on the thread that opened it takes from it (from the latest
  // of them); it ends on that thread too.
  class Job {
   public:
    explicit Job(MemoryBudget& budget);
    ~Job();  // gives back all the job took
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Takes bytes more for the job, waiting first while that would go over the budget.
    // The wait ends, whatever the budget:
    //   - when no other job holds any: a single picture over the budget runs alone;
    //   - when every job that holds some waits too, for the oldest of them, so that
    //     jobs waiting for each other's memory cannot wait for ever.
    // A younger job does not take memory ahead of an older one that waits.
    void Reserve(std::uint64_t bytes);
    // Takes bytes more as Reserve does when that needs no wait; false, taking nothing,
    // when it would wait.
    bool TryReserve(std::uint64_t bytes);
    std::uint64_t held() const;
    std::uint64_t budget() const { return budget_.bytes(); }

   private:
    friend class MemoryBudget;
    MemoryBudget& budget_;
    std::uint64_t age_;
    std::uint64_t held_ = 0;
    bool waiting_ = false;
    Job* previous_;  // the thread's job before this one
  };

  // Blocks until at least count requests wait. Lets a caller see a job wait without
  // guessing how long that takes.
  void AwaitWaiting(std::size_t count);
  std::uint64_t held() const;

 private:
  bool MayTake(const Job& job, std::uint64_t bytes) const;

  const std::uint64_t bytes_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  std::uint64_t next_age_ = 0;
  std::size_t waiting_ = 0;
  std::vector<Job*> open_;  // oldest first
};

// Takes bytes for the job that the calling thread runs (see MemoryBudget::Job) before
// the memory is allocated; nothing when the thread runs none, as in the window.
void ReserveMemory(std::uint64_t bytes);

// A picture whose conversion would take more than a job may take even alone.
class PictureOverBudget : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A job over the budget runs alone, as long as it takes at most this many times the
// budget: the default budget is a quarter of the machine's memory, so that by default a
// picture runs alone up to the memory the machine has. More is refused before any of
// it is taken.
inline constexpr std::uint64_t kMostTimesBudget = 4;

// What the conversion of a picture of width x height takes at its peak, reserved as
// ReserveMemory does. Throws PictureOverBudget, before anything is reserved, when the
// job would then hold more than kMostTimesBudget times the budget: "its picture of
// W x H would take N MB, more than the M MB that --memory allows".
void ReservePicture(std::uint64_t bytes, int width, int height);

}  // namespace kelvane
