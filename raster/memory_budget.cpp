#include "memory_budget.h"

#include <algorithm>
#include <string>

namespace kelvane {

namespace {

// The job that ReserveMemory takes from on this thread.
thread_local MemoryBudget::Job* current_job = nullptr;

}  // namespace

MemoryBudget::Job::Job(MemoryBudget& budget) : budget_(budget), previous_(current_job) {
  const std::lock_guard lock(budget_.mutex_);
  age_ = budget_.next_age_++;
  budget_.open_.push_back(this);
  current_job = this;
}

MemoryBudget::Job::~Job() {
  // Out of the thread's chain of jobs, which need not end in the order they began.
  if (current_job == this) {
    current_job = previous_;
  } else {
    for (Job* j = current_job; j != nullptr; j = j->previous_) {
      if (j->previous_ == this) {
        j->previous_ = previous_;
        break;
      }
    }
  }
  {
    const std::lock_guard lock(budget_.mutex_);
    budget_.held_ -= held_;
    budget_.open_.erase(std::find(budget_.open_.begin(), budget_.open_.end(), this));
  }
  budget_.changed_.notify_all();
}

void MemoryBudget::Job::Reserve(std::uint64_t bytes) {
  std::unique_lock lock(budget_.mutex_);
  if (!budget_.MayTake(*this, bytes)) {
    waiting_ = true;
    ++budget_.waiting_;
    // This wait may be the one that leaves every holder waiting: the others look again.
    budget_.changed_.notify_all();
    budget_.changed_.wait(lock, [&] { return budget_.MayTake(*this, bytes); });
    waiting_ = false;
    --budget_.waiting_;
    // Younger jobs held back behind this one may go on now.
    budget_.changed_.notify_all();
  }
  held_ += bytes;
  budget_.held_ += bytes;
}

bool MemoryBudget::Job::TryReserve(std::uint64_t bytes) {
  const std::lock_guard lock(budget_.mutex_);
  if (!budget_.MayTake(*this, bytes)) return false;
  held_ += bytes;
  budget_.held_ += bytes;
  return true;
}

std::uint64_t MemoryBudget::Job::held() const {
  const std::lock_guard lock(budget_.mutex_);
  return held_;
}

bool MemoryBudget::MayTake(const Job& job, std::uint64_t bytes) const {
  // Jobs take memory in the order they began: a younger one does not go ahead of an
  // older one that waits, which could otherwise wait for ever behind a stream of them.
  const bool older_waits =
      std::any_of(open_.begin(), open_.end(), [&](const Job* j) { return j->age_ < job.age_ && j->waiting_; });
  if (!older_waits) {
    // It fits.
    if (held_ <= bytes_ && bytes <= bytes_ - held_) return true;
    // Alone: no other job holds memory that its end would give back, so waiting would
    // not help. A picture over the budget runs so.
    if (held_ == job.held_) return true;
  }
  // Every job that holds memory waits, so none of them would give any back: the oldest
  // of them goes on, over the budget.
  const Job* oldest = nullptr;
  for (const Job* j : open_) {
    if (j->held_ == 0) continue;
    if (!j->waiting_) return false;
    if (oldest == nullptr) oldest = j;
  }
  return oldest == &job;
}

void MemoryBudget::AwaitWaiting(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ >= count; });
}

std::uint64_t MemoryBudget::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

void ReserveMemory(std::uint64_t bytes) {
  if (current_job != nullptr) current_job->Reserve(bytes);
}

void ReservePicture(std::uint64_t bytes, int width, int height) {
  if (current_job == nullptr) return;
  const std::uint64_t budget = current_job->budget();
  const std::uint64_t held = current_job->held();
  if (held > kMostTimesBudget * budget || bytes > kMostTimesBudget * budget - held) {
    // Megabytes rounded up, so that the picture never reads as fitting.
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    const std::uint64_t needed = (bytes + kMegabyte - 1) / kMegabyte;
    throw PictureOverBudget("its picture of " + std::to_string(width) + " x " + std::to_string(height) +
                            " would take " + std::to_string(needed) + " MB, more than the " +
                            std::to_string(budget / kMegabyte) + " MB that --memory allows");
  }
  current_job->Reserve(bytes);
}

}  // namespace kelvane
