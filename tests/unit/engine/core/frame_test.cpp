#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "recorder.hpp"

using engine::GameObject;
using engine::World;

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clock = std::make_unique<engine::SimulatedClock>();
    clock_ = clock.get();
    world.SetClock(std::move(clock));
  }
  std::vector<std::string> journal;
  World world{engine::WorldOptions::Quiet()};
  engine::SimulatedClock* clock_ = nullptr;
};

TEST_F(FrameTest, ALongStallBecomesAtMostAThirdOfASecondOfGameTime) {
  world.RunFrame();
  const double before = world.frameTime().time();
  clock_->Advance(10);
  world.RunFrame();
  EXPECT_FLOAT_EQ(world.frameTime().deltaTime(), 1.0f / 3);
  EXPECT_FLOAT_EQ(world.frameTime().unscaledDeltaTime(), 1.0f / 3);
  EXPECT_NEAR(world.frameTime().time() - before, 1.0 / 3, 1e-6);
  world.RunFrame();
  EXPECT_FLOAT_EQ(world.frameTime().deltaTime(), 1.0f / 60) << "the next frame is an ordinary one";
}

TEST_F(FrameTest, ALongFrameRunsAtMostSixteenFixedStepsAndDropsTheRest) {
  auto* r = GameObject::Create("body")->AddComponent<test::Recorder>(&journal);
  world.RunFrame();  // starts it
  const int before = r->Count("FixedUpdate");
  const double fixedBefore = world.frameTime().fixedTime();
  clock_->Advance(10);
  world.RunFrame();
  EXPECT_EQ(r->Count("FixedUpdate") - before, 16);
  EXPECT_NEAR(world.frameTime().fixedTime() - fixedBefore, 16 * 0.02, 1e-6);
  // A third of a second is 16.7 steps; the part beyond the sixteenth is not made up later, so the
  // next ordinary frame (1/60 s, under one step) runs none.
  world.RunFrame();
  EXPECT_EQ(r->Count("FixedUpdate") - before, 16);
}

// Records every hook it hears and throws from one of them.
class Thrower : public engine::Component {
 public:
  Thrower(std::vector<std::string>* journal, std::string throwIn) : journal_(journal), throwIn_(std::move(throwIn)) {}
  void Awake() override { Hear("Awake"); }
  void OnEnable() override { Hear("OnEnable"); }
  void Start() override { Hear("Start"); }
  void Update() override { Hear("Update"); }
  void LateUpdate() override { Hear("LateUpdate"); }
  void FixedUpdate() override { Hear("FixedUpdate"); }
  void OnDisable() override { Hear("OnDisable"); }
  void OnDestroy() override { Hear("OnDestroy"); }

 private:
  void Hear(const std::string& hook) {
    journal_->push_back("thrower." + hook);
    if (throwIn_ == hook) throw std::runtime_error("boom");
  }
  std::vector<std::string>* journal_;
  std::string throwIn_;
};

// A hook that throws is logged with its name and the component's, and changes nothing else: the
// thrower hears the same hooks as one that does not throw, and its neighbour runs on.
TEST(FrameHooks, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
  auto run = [](const std::string& throwIn, std::vector<std::string>& j) {
    World w{engine::WorldOptions::Quiet()};
    engine::LogCapture log(w.log());
    GameObject* o = GameObject::Create("thrower");
    o->AddComponent<Thrower>(&j, throwIn);
    GameObject::Create("neighbour")->AddComponent<test::Recorder>(&j, "neighbour");
    w.RunFrames(3);
    engine::Destroy(o);
    return log.Lines();
  };
  std::vector<std::string> baseline;
  ASSERT_TRUE(run("", baseline).empty());

  for (const char* hook :
       {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate", "OnDisable", "OnDestroy"}) {
    SCOPED_TRACE(hook);
    std::vector<std::string> j;
    auto lines = run(hook, j);
    EXPECT_EQ(j, baseline);
    const auto heard = std::count(baseline.begin(), baseline.end(), std::string("thrower.") + hook);
    ASSERT_GT(heard, 0);
    ASSERT_EQ(static_cast<long>(lines.size()), heard);
    for (auto& line : lines) {
      EXPECT_EQ(line.level, engine::LogLevel::Error);
      EXPECT_EQ(line.text, std::string(hook) + " of thrower failed: boom");
    }
  }
}

}  // namespace
