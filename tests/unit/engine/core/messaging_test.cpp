/*
 * Checks three ways of passing calls around: messages sent to an object by name, events with
 * subscription tokens, and a queue that moves work from other threads to the one that runs it.
 * Messages go through a table each component supplies, and events call their handlers directly
 * inside Raise. Queued tasks wait until RunAll. Failures in messages and queued tasks end up in
 * the log, which the tests read through a LogCapture.
 */
#include <gtest/gtest.h>

#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/main_thread_queue.hpp"

using engine::GameObject;
using engine::World;

namespace {

struct Jumper : engine::Component {
  int jumps = 0;
  float speed = 0;
  std::string said;
  void Jump() { ++jumps; }
  void SetSpeed(float s) { speed = s; }
  void Say(const std::string& s) { said = s; }
  // Maps names to member functions, not to an object, so one static table serves every Jumper.
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{
        {"Jump", &Jumper::Jump}, {"SetSpeed", &Jumper::SetSpeed}, {"Say", &Jumper::Say}};
    return table;
  }
};
struct Bystander : engine::Component {};

class MessagingTest : public ::testing::Test {
 protected:
  World world{engine::WorldOptions::Quiet()};
  // Declared after the world whose log it listens to, so it is destroyed before it.
  engine::LogCapture capture{world.log()};
};

TEST_F(MessagingTest, NamedMessageReachesEveryComponentThatDeclaresIt) {
  auto* o = GameObject::Create("horse");
  auto* a = o->AddComponent<Jumper>();
  o->AddComponent<Bystander>();
  auto* b = o->AddComponent<Jumper>();
  o->SendMessage("Jump");
  o->SendMessage("SetSpeed", 2.5f);
  o->SendMessage("SetSpeed", 3);  // an int where a float is taken converts
  o->SendMessage("Say", "hello");
  EXPECT_EQ(a->jumps, 1);
  EXPECT_EQ(b->jumps, 1);
  EXPECT_FLOAT_EQ(a->speed, 3.0f);
  EXPECT_EQ(b->said, "hello");
}

TEST_F(MessagingTest, MessageWithoutReceiverDoesNothing) {
  auto* o = GameObject::Create("plain");
  o->AddComponent<Bystander>();
  o->SendMessage("Jump");
  o->SendMessage("SetSpeed", 1.0f);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(MessagingTest, WrongArgumentTypeIsLoggedNotThrown) {
  auto* o = GameObject::Create("horse");
  auto* j = o->AddComponent<Jumper>();
  EXPECT_NO_THROW(o->SendMessage("SetSpeed", std::string("fast")));
  // A missing argument is treated like a wrong one, which makes two logged lines in all.
  EXPECT_NO_THROW(o->SendMessage("SetSpeed"));
  EXPECT_FLOAT_EQ(j->speed, 0);
  EXPECT_EQ(capture.Count("SetSpeed"), 2);
}

TEST(EventTest, HandlersMayUnsubscribeAndSubscribeDuringARaise) {
  engine::Event<int> event;
  std::vector<std::string> calls;
  // Declared ahead of the handlers, which capture them by reference and use them while the event
  // is being raised.
  engine::Subscription a, b, c, late;
  a = event.Subscribe([&](int) {
    calls.push_back("a");
    b.Unsubscribe();  // removes the next handler before it runs
    late = event.Subscribe([&](int) { calls.push_back("late"); });
  });
  b = event.Subscribe([&](int) { calls.push_back("b"); });
  c = event.Subscribe([&](int) {
    calls.push_back("c");
    c.Unsubscribe();  // removes itself while running
  });
  event.Raise(1);
  // The handler added during the raise is not called in that same raise, and the removed one is
  // skipped.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  calls.clear();
  // Otherwise the next raise would run this handler again and subscribe anew.
  a.Unsubscribe();
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
  late.Unsubscribe();
  EXPECT_FALSE(event.HasSubscribers());
}

TEST(EventTest, SubscriptionEndsWithItsTokenAndOutlivesTheEvent) {
  // Lives outside the block, so the token is still there after its event has been destroyed.
  engine::Subscription keep;
  {
    engine::Event<> event;
    int n = 0;
    {
      auto s = event.Subscribe([&] { ++n; });
      EXPECT_TRUE(event.HasSubscribers());
      event.Raise();
    }
    EXPECT_FALSE(event.HasSubscribers());
    event.Raise();
    EXPECT_EQ(n, 1);
    keep = event.Subscribe([] {});
  }
  keep.Unsubscribe();  // the event is gone; this must not touch it
}

TEST(MainThreadQueueTest, TasksFromOtherThreadsRunInOrderAndFailuresAreLogged) {
  engine::Log log;
  log.SetStderr(false);
  engine::LogCapture capture(log);
  engine::MainThreadQueue queue;
  std::vector<int> order;
  std::thread producer([&] {
    for (int i = 0; i < 100; ++i) {
      // Falls between tasks 49 and 50, so the second half shows that a throwing task does not stop
      // the rest.
      if (i == 50) queue.Post([] { throw std::runtime_error("handler failed"); });
      queue.Post([&order, i] { order.push_back(i); });
    }
  });
  // Joining first guarantees that all tasks are queued before RunAll starts.
  producer.join();
  queue.RunAll(log);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "handler failed"));
}

}  // namespace
