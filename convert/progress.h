#pragma once
// A progress line on standard error for long batches: shown only when standard error is
// a terminal and the batch has been running for more than a second.

#include <chrono>
#include <cstddef>
#include <string>

namespace kelvane {

class Progress {
 public:
  explicit Progress(std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Notes that done of the total files are finished and name is next.
  void Update(std::size_t done, const std::string& name);
  // Removes the line, so that another line can be printed; the next Update redraws it.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kDelay = std::chrono::seconds(1);
  static constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

  std::size_t total_ = 0;
  bool terminal_ = false;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_draw_{};
};

}  // namespace kelvane
