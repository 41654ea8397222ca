/*
 * Checks the pool's parallelism, ordering, and handling of throwing tasks. Each test closes the
 * pool's scope before asserting, since the destructor finishes queued work and joins the results.
 */
#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "worker_pool.h"

namespace tovals {
namespace {

TEST(WorkerPool, RunsTasksInParallelAndFinishesQueuedWorkOnDestruction) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(4);
    std::latch all_started(4);
    for (int i = 0; i < 4; ++i) {
      pool.submit([&] {
        all_started.arrive_and_wait();  // deadlocks unless four threads run at once
        ++done;
      });
    }
    // Many of these may still be queued when the scope ends; 4 + 100 gives 104.
    for (int i = 0; i < 100; ++i) pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done, 104);
}

TEST(WorkerPool, SingleThreadRunsInSubmissionOrder) {
  std::vector<int> order;
  {
    WorkerPool pool(1);
    // The vector needs no lock because one thread does the pushing.
    for (int i = 0; i < 50; ++i) pool.submit([&order, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(WorkerPool, ThrowingTasksDoNotKillTheThreads) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 10; ++i) {
      pool.submit([] { throw std::runtime_error("boom"); });
      // An int is not a std::exception, so catching that type alone would miss it.
      pool.submit([] { throw 42; });
      pool.submit([&] { ++done; });
    }
  }
  EXPECT_EQ(done, 10);
}

}  // namespace
}  // namespace tovals
