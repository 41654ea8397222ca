/*
 * Worker threads share one queue guarded by mutex_. submit appends a task and wakes one worker,
 * which takes the oldest and runs it outside the lock, so tasks may submit more. The destructor
 * sets stopping_, and workers leave once the queue is empty.
 */
#include "worker_pool.h"

#include <cstdio>
#include <exception>

namespace tovals {

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a worker about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Tovals: a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Tovals: a background task failed\n");
    }
  }
}

}  // namespace tovals
