// The steady-frame rule of --count-allocations: which frames count as steady, and what is counted
// in them. Allocations are only counted where the allocator replacements are linked (not in a
// sanitizer build); the cases about them skip there.
#include "app/frame_allocations.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "base/heap_count.hpp"
#include "base/traffic.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

using app::FrameAllocations;
constexpr long kLoading = FrameAllocations::kLoadingFrames;

// Runs `act` in its Update of one chosen frame (1-based), and `every` in each frame.
struct Act : engine::Component {
  long frame = 0, at = -1;
  std::function<void()> act, every;
  void Update() override {
    if (++frame == at && act) act();
    if (every) every();
  }
};

// A world with two empty scenes and an object that lives through loads, measured frame by frame.
struct Rig {
  engine::World world{engine::WorldOptions::Quiet()};
  Act* act = nullptr;
  std::unique_ptr<FrameAllocations> meter;

  Rig() {
    world.scenes().SetBuildList({{"First", [] {}}, {"Second", [] {}}});
    world.scenes().LoadNow(0);
    engine::World::Scope scope(world);
    auto* o = engine::GameObject::Create("actor");
    engine::DontDestroyOnLoad(o);
    act = o->AddComponent<Act>();
    meter = std::make_unique<FrameAllocations>(world);
  }
  void Run(long frames) {
    for (long i = 0; i < frames; ++i) {
      meter->BeforeFrame();
      world.RunFrame();
      meter->AfterFrame();
    }
  }
  FrameAllocations::Scene Sum() const {
    FrameAllocations::Scene all;
    for (const auto& s : meter->scenes()) {
      all.frames += s.frames;
      all.allocations += s.allocations;
      all.steadyFrames += s.steadyFrames;
      all.steadyAllocations += s.steadyAllocations;
    }
    return all;
  }
};

// Through a pointer the compiler cannot see through, so that no allocation is optimised away.
void* (*volatile allocate)(size_t) = std::malloc;
void Allocate() { std::free(allocate(32)); }

TEST(FrameAllocations, AFrameIsSteadyAfterTheScenesLoadingFramesUnlessItBringsSomethingNew) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> act;
    long steady;  // of kLoading + 20 frames, the disturbance in frame kLoading + 10
  };
  const Case cases[] = {
      {"nothing", [](Rig&) {}, 20},
      // Fed in one frame, the key is the next frame's input.
      {"a key from the window",
       [](Rig& r) { r.world.GetSystem<engine::InputSystem>().FeedKey(engine::KeyCode::A, true); }, 19},
      {"a press by a driver",
       [](Rig& r) {
         r.world.GetSystem<engine::UiSystem>().PointerDown({1, 1});
       },
       19},
      {"a task from another thread", [](Rig& r) { r.world.mainThreadQueue().Post([] {}); }, 19},
      {"a request sent", [](Rig&) { base::Traffic::NoteOut(); }, 19},
      {"a new object", [](Rig&) { engine::GameObject::Create("new"); }, 19},
      {"an object switched off", [](Rig& r) { r.act->gameObject().SetActive(false); }, 19},
      {"the game quits", [](Rig& r) { r.world.RequestQuit(); }, 9},
      // The next scene has loading frames of its own.
      {"a scene load", [](Rig& r) { r.world.scenes().Load(1); }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.act->at = kLoading + 10;
    rig.act->act = [&] { c.act(rig); };
    rig.Run(kLoading + 20);
    EXPECT_EQ(rig.Sum().steadyFrames, c.steady);
  }
}

TEST(FrameAllocations, CountsTheFramesAllocationsButNotThoseSetAside) {
  if (!base::HeapCount::HooksLinked()) GTEST_SKIP() << "no allocator replacements in this build";
  Rig rig;
  rig.act->every = Allocate;
  rig.Run(kLoading + 20);
  FrameAllocations::Scene all = rig.Sum();
  EXPECT_EQ(all.steadyFrames, 20);
  EXPECT_EQ(all.steadyAllocations, 20);
  EXPECT_GE(all.allocations, kLoading + 20);

  Rig aside;
  aside.act->every = [] {
    base::HeapCount::Aside driver;
    Allocate();
    base::HeapCount::Resume game;  // the game's work inside the driver's counts again
    if (engine::World::Current().frameTime().frameCount() % 2 == 0) Allocate();
  };
  aside.Run(kLoading + 20);
  EXPECT_EQ(aside.Sum().steadyAllocations, 10);
}

}  // namespace
