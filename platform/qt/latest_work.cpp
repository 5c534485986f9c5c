#include "latest_work.h"

#include <QMetaObject>

namespace kelvane {

LatestWork::LatestWork(QObject* receiver) : receiver_(receiver), thread_([this] { Loop(); }) {}

LatestWork::~LatestWork() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    pending_.reset();
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LatestWork::Start(Work work) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(work);
    ++generation_;
    newest_->store(generation_);
    // The one running is out of date.
    if (running_) stop_ = true;
  }
  wake_.notify_all();
}

bool LatestWork::Busy() const {
  const std::lock_guard lock(mutex_);
  return running_ || pending_.has_value();
}

void LatestWork::Loop() {
  for (;;) {
    Work work;
    unsigned long generation = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || pending_.has_value(); });
      if (ending_) return;
      work = std::move(*pending_);
      pending_.reset();
      generation = generation_;
      stop_ = false;
      running_ = true;
    }
    Finish finish = work(stop_);
    {
      const std::lock_guard lock(mutex_);
      running_ = pending_.has_value();
    }
    if (!finish) continue;
    // Handed over only when no newer request came meanwhile, looked at again on the
    // window's thread, where the next request is made.
    const std::shared_ptr<std::atomic<unsigned long>> newest = newest_;
    if (newest->load() != generation) continue;
    QMetaObject::invokeMethod(
        receiver_,
        [newest, generation, finish = std::move(finish)] {
          if (newest->load() == generation) finish();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace kelvane
