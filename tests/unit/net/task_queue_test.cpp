/*
 * Checks how TaskQueue hands work between threads: Enqueue stores callables, and ExecuteAll runs
 * them in order on the calling thread and returns how many ran.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "net/task_queue.hpp"

namespace {

TEST(TaskQueue, RunsTasksFromOtherThreadsInOrderOnTheCallingThread) {
  net::TaskQueue queue(16);
  std::vector<int> order;
  std::thread producer([&] {
    for (int i = 0; i < 100; ++i) queue.Enqueue([&order, i] { order.push_back(i); });
  });
  // Joining first puts all 100 tasks in the queue, well past the 16 given to the constructor, so a
  // single ExecuteAll must run every one.
  producer.join();
  EXPECT_EQ(queue.ExecuteAll(), 100u);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(queue.ExecuteAll(), 0u);
}

TEST(TaskQueue, AFailingTaskDoesNotStopTheOthers) {
  net::TaskQueue queue;
  int ran = 0, errors = 0;
  queue.Enqueue([&] { ++ran; });
  queue.Enqueue([] { throw std::runtime_error("handler failed"); });
  queue.Enqueue([&] { ++ran; });
  queue.ExecuteAll([&](std::exception_ptr) { ++errors; });
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(errors, 1);
  queue.Enqueue([] { throw std::runtime_error("again"); });
  queue.Enqueue([&] { ++ran; });
  // With no error callback the exception reaches the caller, yet only after the task queued behind
  // it has run: ran goes from 2 to 3.
  EXPECT_THROW(queue.ExecuteAll(), std::runtime_error);
  EXPECT_EQ(ran, 3);
}

TEST(TaskQueue, ATaskMayQueueAnotherForTheNextRun) {
  net::TaskQueue queue;
  int ran = 0;
  queue.Enqueue([&] {
    ++ran;
    queue.Enqueue([&] { ++ran; });
  });
  EXPECT_EQ(queue.ExecuteAll(), 1u);
  EXPECT_EQ(queue.ExecuteAll(), 1u);
  EXPECT_EQ(ran, 2);
}

}  // namespace
