#pragma once
// Work that follows the user's settings off the window's thread: only the newest request
// counts. A new one stops the one running (its flag is set; work that looks at it ends
// early) and runs once that one has ended; one asked for meanwhile replaces it. The
// result of a request is handed back on the window's thread, unless a newer request came
// since.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kelvane {

class LatestWork {
 public:
  // What to do with a request's result on the window's thread.
  using Finish = std::function<void()>;
  // A request: runs off the window's thread, looks at stop from time to time, and
  // returns what to do with its result. What it throws is its own to catch.
  using Work = std::function<Finish(const std::atomic<bool>& stop)>;

  // Results go to the thread of receiver, which outlives this.
  explicit LatestWork(QObject* receiver);
  // Stops the running request and waits for it to end; its result is dropped.
  ~LatestWork();
  LatestWork(const LatestWork&) = delete;
  LatestWork& operator=(const LatestWork&) = delete;

  void Start(Work work);
  // True while a request runs or waits.
  bool Busy() const;

 private:
  void Loop();

  QObject* receiver_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Work> pending_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  bool ending_ = false;
  unsigned long generation_ = 0;  // of the newest request
  std::shared_ptr<std::atomic<unsigned long>> newest_ = std::make_shared<std::atomic<unsigned long>>(0);
  std::thread thread_;
};

}  // namespace kelvane
