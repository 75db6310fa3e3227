// The renderer makes the services it reads (input, UI) on first use from inside its Draw hook; a
// system added while the world walks its systems must neither break that walk nor miss
// its own hooks from the next frame on.
#include <gtest/gtest.h>

#include "engine/core/system.hpp"
#include "engine/core/world.hpp"

namespace {

struct Counted : engine::System {
  int early = 0, draws = 0;
  void EarlyUpdate() override { ++early; }
  void Draw() override { ++draws; }
};

// Makes a Counted the first time it draws, and a few more systems besides, so the list grows
// past its capacity while it is being walked.
struct Maker : engine::System {
  engine::World* world = nullptr;
  void Draw() override {
    world->GetSystem<Counted>();
    for (int i = 0; i < 16; ++i) world->AddSystem<engine::System>();
  }
};

TEST(FrameOrder, ASystemMadeDuringDrawRunsFromTheNextFrame) {
  engine::World world(engine::WorldOptions::Quiet());
  world.AddSystem<Maker>().world = &world;
  world.RunFrame();
  auto* counted = world.FindSystem<Counted>();
  ASSERT_NE(counted, nullptr);
  world.RunFrames(2);
  EXPECT_EQ(counted->early, 2);
  EXPECT_GE(counted->draws, 2);
}

}  // namespace
