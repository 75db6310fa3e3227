/*
 * Checks the queue's contract: tasks posted from any thread run in posting order inside RunAll,
 * which returns how many it ran, and neither a throwing task nor one that posts another upsets the
 * rest.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "base/task_queue.hpp"

namespace {

TEST(TaskQueue, RunsTasksFromOtherThreadsInOrderOnTheCallingThread) {
  // The 100 posts go well past the 16 given here, and none may be lost.
  base::TaskQueue queue(16);
  std::vector<int> order;
  std::thread producer([&] {
    for (int i = 0; i < 100; ++i) queue.Post([&order, i] { order.push_back(i); });
  });
  // Joining first makes the count exactly 100.
  producer.join();
  EXPECT_EQ(queue.RunAll(), 100u);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(queue.RunAll(), 0u);
}

TEST(TaskQueue, AFailingTaskDoesNotStopTheOthers) {
  base::TaskQueue queue;
  int ran = 0, errors = 0;
  queue.Post([&] { ++ran; });
  queue.Post([] { throw std::runtime_error("handler failed"); });
  queue.Post([&] { ++ran; });
  queue.RunAll([&](std::exception_ptr) { ++errors; });
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(errors, 1);
  queue.Post([] { throw std::runtime_error("again"); });
  queue.Post([&] { ++ran; });
  // Without an error handler the exception reaches the caller, yet the task queued behind it has
  // run: `ran` goes from 2 to 3.
  EXPECT_THROW(queue.RunAll(), std::runtime_error);
  EXPECT_EQ(ran, 3);
}

TEST(TaskQueue, ATaskMayQueueAnotherForTheNextRun) {
  base::TaskQueue queue;
  int ran = 0;
  queue.Post([&] {
    ++ran;
    queue.Post([&] { ++ran; });
  });
  EXPECT_EQ(queue.RunAll(), 1u);
  EXPECT_EQ(queue.RunAll(), 1u);
  EXPECT_EQ(ran, 2);
}

}  // namespace
