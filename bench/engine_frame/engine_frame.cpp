// The cost of one frame with 1,000 objects of 3 components each, and the number of heap allocations
// in a steady-state frame, the process's and the game's own (bench/common counts them). Goal: none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/common/allocation_counter.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace {

// Three kinds of typical per-frame work: moving, a timer, and a late follower.
struct Mover : engine::Component {
  float speed = 1;
  void Update() override {
    auto p = transform().localPosition();
    p.z += speed * 0.016f;
    transform().SetLocalPosition(p);
  }
};
struct Timer : engine::Component {
  float left = 1e9f;
  void Update() override { left -= 0.016f; }
  void FixedUpdate() override { left -= 0.0001f; }
};
struct Follower : engine::Component {
  engine::Vector3 seen;
  void LateUpdate() override { seen = transform().position(); }
};

struct Scene {
  engine::World world{engine::WorldOptions::Quiet()};
  Scene() {
    for (int i = 0; i < 1000; ++i) {
      auto* o = engine::GameObject::Create("obj");
      o->AddComponent<Mover>();
      o->AddComponent<Timer>();
      o->AddComponent<Follower>();
    }
    world.RunFrames(10);  // past Start and the first growth of every list
  }
};

void BM_Frame1000Objects(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.world.RunFrame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame1000Objects);

void ReportAllocations() {
  Scene scene;
  auto before = bench::AllocationCount();
  const int frames = 600;
  scene.world.RunFrames(frames);
  auto made = bench::AllocationCount() - before;
  std::printf(
      "heap allocations in %d steady-state frames (1,000 objects x 3 components): %ld in all (%.3f per frame), "
      "%ld by the game's code (%.3f per frame)\n",
      frames, made.total, static_cast<double>(made.total) / frames, made.game, static_cast<double>(made.game) / frames);
}

}  // namespace

int main(int argc, char** argv) {
  ReportAllocations();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
