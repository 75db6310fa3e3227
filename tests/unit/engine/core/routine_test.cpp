/*
 * Starts coroutines and delayed calls on a component, steps a World by hand, and compares what was
 * recorded with what is due by then. Host is the component under test: its routines append markers
 * to log or count in ticks. The fixture supplies a quiet world with one Host in it. A routine gets
 * past its first wait only when a test runs frames, so the order is start, advance, look.
 */
#include <gtest/gtest.h>

#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

using engine::GameObject;
using engine::Routine;
using engine::World;

namespace {

class Host : public engine::Component {
 public:
  std::vector<std::string> log;
  int ticks = 0;

  void Tick() { ++ticks; }
  // Invoke finds its target by name, and this table ties "Tick" to the method. Being static, it is
  // built once and shared by all Hosts.
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"Tick", &Host::Tick}};
    return table;
  }

  Routine WaitGame(float s) {
    log.push_back("begin");
    co_await engine::Wait(s);
    log.push_back("end");
  }
  Routine WaitReal(float s) {
    co_await engine::WaitRealtime(s);
    log.push_back("real");
  }
  Routine Frames() {
    log.push_back("f0");
    co_await engine::NextFrame();
    log.push_back("f1");
    co_await engine::EndOfFrame();
    log.push_back("eof");
  }
  Routine Child() {
    co_await engine::Wait(0.5f);
    log.push_back("child");
  }
  Routine Parent() {
    co_await Child();
    log.push_back("parent");
  }
  // Counts before it waits, so starting it gives 1 tick and each later frame adds one. It never
  // finishes by itself; something else must stop it.
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await engine::NextFrame();
    }
  }
  // Waits first, so the exception arises while the world resumes the routine and not inside
  // StartCoroutine.
  Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("boom");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Must stay above host: members are built in order, and Create takes no world argument, so the
  // world has to exist by then.
  World world{engine::WorldOptions::Quiet()};
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, GameTimeWaitEndsAtItsTime) {
  host->StartCoroutine(host->WaitGame(1.0f));
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"})) << "a routine runs to its first wait at once";
  // 0.95 s falls short of the 1 s wait and the next 0.1 s makes 1.05 s, which brackets the end
  // without relying on an exact frame.
  world.RunFor(0.95);
  EXPECT_EQ(host->log.size(), 1u);
  world.RunFor(0.1);
  EXPECT_EQ(host->log.back(), "end");
}

TEST_F(RoutineTest, TimeScaleZeroStopsGameTimeWaitsButNotRealTimeWaits) {
  host->StartCoroutine(host->WaitGame(0.5f));
  host->StartCoroutine(host->WaitReal(0.5f));
  world.frameTime().SetTimeScale(0);
  world.RunFrames(60);
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "real"}));
  // The game-time wait gained nothing during the 60 stopped frames, so these 40 must cover its
  // whole 0.5 s.
  world.frameTime().SetTimeScale(1);
  world.RunFrames(40);
  EXPECT_EQ(host->log.back(), "end");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  host->StartCoroutine(host->Frames());
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));
  world.RunFrame();
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1", "eof"})) << "end of frame comes in the same frame";
}

TEST_F(RoutineTest, AwaitedRoutineRunsFirst) {
  host->StartCoroutine(host->Parent());
  world.RunFor(0.6);
  EXPECT_EQ(host->log, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponentOrObject) {
  struct Case {
    const char* what;
    // Null means stopping by id, which is known only once the routine has started.
    std::function<void(Host&)> end;
  };
  std::vector<Case> cases = {
      {"StopCoroutine", nullptr},
      {"StopAllCoroutines", [](Host& h) { h.StopAllCoroutines(); }},
      {"object deactivated", [](Host& h) { h.gameObject().SetActive(false); }},
      {"object destroyed", [](Host& h) { engine::Destroy(&h.gameObject()); }},
      {"component destroyed", [](Host& h) { engine::Destroy(&h); }},
  };
  for (auto& c : cases) {
    World w{engine::WorldOptions::Quiet()};
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    auto id = h->StartCoroutine(h->Forever());
    w.RunFrames(3);
    int before = h->ticks;
    // One tick from the start plus one for each of the three frames.
    EXPECT_EQ(before, 4) << c.what;
    // Two cases destroy the component, which leaves h dangling; ref then tests false and the count
    // is not read.
    engine::Ref<Host> ref = h;
    if (c.end) c.end(*h);
    else h->StopCoroutine(id);
    w.RunFrames(3);
    if (ref) {
      EXPECT_EQ(h->ticks, before) << c.what;
    }
  }
}

TEST_F(RoutineTest, FailingRoutineIsLoggedAndEnds) {
  engine::LogCapture capture(world.log());
  host->StartCoroutine(host->Throws());
  world.RunFrames(2);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
}

TEST_F(RoutineTest, InvokeAndInvokeRepeatingRunOnGameTime) {
  host->Invoke("Tick", 0.5f);
  EXPECT_TRUE(host->IsInvoking("Tick"));
  world.RunFor(0.45);
  EXPECT_EQ(host->ticks, 0);
  world.RunFor(0.1);
  EXPECT_EQ(host->ticks, 1);
  EXPECT_FALSE(host->IsInvoking("Tick"));

  host->InvokeRepeating("Tick", 0.0f, 1.0f);
  world.RunFor(3.05);
  EXPECT_EQ(host->ticks, 1 + 4);  // at 0, 1, 2 and 3 seconds
  host->CancelInvoke("Tick");
  EXPECT_FALSE(host->IsInvoking("Tick"));
  world.RunFor(2);
  EXPECT_EQ(host->ticks, 5);
}

TEST_F(RoutineTest, InvokeOfUnknownOperationIsLogged) {
  engine::LogCapture capture(world.log());
  host->Invoke("NoSuchThing", 0);
  world.RunFrame();
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "NoSuchThing"));
  EXPECT_FALSE(host->IsInvoking("NoSuchThing"));
}

}  // namespace
