#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "net/signal.hpp"

namespace {

TEST(Signal, RaisesEverySubscriberUntilItUnsubscribes) {
  net::Signal<int> signal;
  int a = 0, b = 0;
  auto subA = signal.Subscribe([&](int v) { a += v; });
  {
    auto subB = signal.Subscribe([&](int v) { b += v; });
    EXPECT_TRUE(signal.HasSubscribers());
    signal.Raise(2);
  }
  signal.Raise(3);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 2);
  subA.Unsubscribe();
  EXPECT_FALSE(signal.HasSubscribers());
}

TEST(Signal, AHandlerMayUnsubscribeItselfAndOthersDuringARaise) {
  net::Signal<> signal;
  int first = 0, second = 0;
  net::Signal<>::Subscription subFirst, subSecond;
  subFirst = signal.Subscribe([&] {
    ++first;
    subFirst.Unsubscribe();
    subSecond.Unsubscribe();
  });
  subSecond = signal.Subscribe([&] { ++second; });
  signal.Raise();
  signal.Raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

// The game unsubscribes on its main thread while the network thread may be raising: once
// Unsubscribe returns, the handler must not be running (it may touch a destroyed component).
TEST(Signal, UnsubscribeFromAnotherThreadWaitsForTheRaiseInProgress) {
  net::Signal<> signal;
  std::atomic<bool> inHandler{false}, finished{false};
  std::promise<void> entered;
  auto sub = signal.Subscribe([&] {
    inHandler = true;
    entered.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
  });
  std::thread raiser([&] { signal.Raise(); });
  entered.get_future().wait();
  sub.Unsubscribe();
  EXPECT_TRUE(finished);
  raiser.join();
}

// Asserts nothing of its own: an unsubscribe that touched the destroyed signal is a use after free,
// which only the sanitizer build reports.
TEST(Signal, ATokenMayOutliveItsSignalUnderSanitizer) {
  net::Signal<>::Subscription sub;
  {
    net::Signal<> signal;
    sub = signal.Subscribe([] {});
  }
  sub.Unsubscribe();  // must not touch the destroyed signal
  SUCCEED();
}

}  // namespace
