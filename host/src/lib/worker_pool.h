#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovals {

// Runs tasks first in, first out on a fixed set of threads. Destruction waits for every task
// already submitted (a save in flight is never dropped). A task that throws is logged and the
// thread carries on.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads = 4);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tovals
