// The cost of one physics step: five horses (kinematic bodies with trigger boxes) running through a
// field of static triggers (markers and hurdles). The step must cost about the same whatever the
// number of static triggers, since only what lies near a horse is looked at; and the heap
// allocations per step (goal: none).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/common/allocation_counter.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

using namespace engine;

namespace {

constexpr float kField = 1000;

// Counts the trigger entries a horse hears, to show the step does find what it passes.
struct EntryCounter : Component {
  long* entries = nullptr;
  void OnTriggerEnter(Collider&) override { ++*entries; }
};  // the triggers lie on a 1000 × 1000 square, whatever their number

void ReportAllocations(benchmark::State& state, bench::Allocations made) {
  auto steps = static_cast<double>(state.iterations());
  state.counters["allocs/step"] = static_cast<double>(made.total) / steps;
  state.counters["game_allocs/step"] = static_cast<double>(made.game) / steps;
}

void PhysicsStep(benchmark::State& state) {
  World world(WorldOptions::Quiet());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(0, kField);
  int triggers = static_cast<int>(state.range(0));
  for (int i = 0; i < triggers; ++i) {
    GameObject* m = GameObject::Create("m");
    m->transform().SetPosition({place(rng), 0, place(rng)});
    if (i % 10 == 0) {  // every tenth a hurdle: a capsule trigger on a body without gravity
      auto* rb = m->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      auto* c = m->AddComponent<CapsuleCollider>();
      c->isTrigger = true;
      c->direction = 0;
      c->height = 4;
      c->radius = 0.2f;
    } else {
      auto* c = m->AddComponent<BoxCollider>();
      c->isTrigger = true;
      c->size = {6, 4, 0.1f};
    }
  }
  std::vector<GameObject*> horses;
  long entries = 0;
  for (int i = 0; i < 5; ++i) {
    GameObject* h = GameObject::Create("horse");
    h->AddComponent<EntryCounter>()->entries = &entries;
    h->transform().SetPosition({100.f + 3 * i, 0, 0});
    h->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* c = h->AddComponent<BoxCollider>();
    c->isTrigger = true;
    c->size = {1, 2, 2};
    horses.push_back(h);
  }
  auto& physics = world.GetSystem<PhysicsSystem>();
  physics.FixedStep(0.02f);  // files the new colliders

  // Hurdles at rest are filed with the static colliders: count what each step looks at.
  state.counters["moving"] = static_cast<double>(physics.movingCount());
  state.counters["static"] = static_cast<double>(physics.staticCount());
  float z = 0;
  auto before = bench::AllocationCount();
  for (auto _ : state) {
    z += 18 * 0.02f;  // a horse at full gallop
    if (z > kField) z = 0;
    for (int i = 0; i < 5; ++i) horses[i]->transform().SetPosition({100.f + 3 * i, 0, z});
    physics.FixedStep(0.02f);
  }
  ReportAllocations(state, bench::AllocationCount() - before);
  state.counters["entries/step"] = benchmark::Counter(static_cast<double>(entries) / state.iterations());
}

// The same with only static markers (no hurdle bodies), the case the grid is for.
void PhysicsStepMarkersOnly(benchmark::State& state) {
  World world(WorldOptions::Quiet());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(0, kField);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* m = GameObject::Create("m");
    m->transform().SetPosition({place(rng), 0, place(rng)});
    auto* c = m->AddComponent<BoxCollider>();
    c->isTrigger = true;
    c->size = {6, 4, 0.1f};
  }
  std::vector<GameObject*> horses;
  for (int i = 0; i < 5; ++i) {
    GameObject* h = GameObject::Create("horse");
    h->AddComponent<Rigidbody>()->SetIsKinematic(true);
    h->AddComponent<BoxCollider>()->isTrigger = true;
    horses.push_back(h);
  }
  auto& physics = world.GetSystem<PhysicsSystem>();
  physics.FixedStep(0.02f);
  float z = 0;
  auto before = bench::AllocationCount();
  for (auto _ : state) {
    z += 18 * 0.02f;
    if (z > kField) z = 0;
    for (int i = 0; i < 5; ++i) horses[i]->transform().SetPosition({100.f + 3 * i, 0, z});
    physics.FixedStep(0.02f);
  }
  ReportAllocations(state, bench::AllocationCount() - before);
}

// A horse that knocks every hurdle it enters, as the race's riders do: the hurdle becomes a trigger
// no longer and falls, a moving collider from the next step on.
struct Knocker : Component {
  long* knocks = nullptr;
  void OnTriggerEnter(Collider& other) override {
    auto* body = other.GetComponent<Rigidbody>();
    if (!body || body->useGravity()) return;
    other.isTrigger = false;
    body->SetUseGravity(true);
    body->AddForce({0, 0, 500});
    ++*knocks;
  }
};

// Steps that make new contacts and wake the colliders they meet: five horses ride down five lanes
// of hurdles and knock every one, so the moving colliders grow from five to the whole field.
// The figure that counts is the allocations per step.
void PhysicsStepKnocks(benchmark::State& state) {
  constexpr int kLanes = 5;
  constexpr int kHurdles = 8;
  constexpr int kSteps = 600;  // 12 s at 18 units a second: past the last hurdle
  long knocks = 0;
  size_t moving = 0;
  bench::Allocations made;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(WorldOptions::Quiet());
    std::vector<GameObject*> horses;
    for (int lane = 0; lane < kLanes; ++lane) {
      for (int i = 0; i < kHurdles; ++i) {
        GameObject* h = GameObject::Create("hurdle");
        h->transform().SetPosition({3.f * lane, 0.5f, 20.f + 25.f * i});
        h->AddComponent<Rigidbody>()->SetUseGravity(false);
        auto* c = h->AddComponent<CapsuleCollider>();
        c->isTrigger = true;
        c->direction = 0;
        c->height = 2.5f;
        c->radius = 0.3f;
      }
      GameObject* horse = GameObject::Create("horse");
      horse->AddComponent<Knocker>()->knocks = &knocks;
      horse->AddComponent<Rigidbody>()->SetIsKinematic(true);
      auto* box = horse->AddComponent<BoxCollider>();
      box->isTrigger = true;
      box->size = {1, 2, 2};
      horses.push_back(horse);
    }
    auto& physics = world->GetSystem<PhysicsSystem>();
    physics.FixedStep(0.02f);  // files the new colliders
    const bench::Allocations before = bench::AllocationCount();
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) {
      for (int lane = 0; lane < kLanes; ++lane)
        horses[lane]->transform().SetPosition({3.f * lane, 0, static_cast<float>(step) * 0.36f});
      physics.FixedStep(0.02f);
    }
    state.PauseTiming();
    const bench::Allocations race = bench::AllocationCount() - before;
    made = {made.total + race.total, made.game + race.game};
    moving = physics.movingCount();
    world.reset();
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["allocs/step"] = static_cast<double>(made.total) / steps;
  state.counters["game_allocs/step"] = static_cast<double>(made.game) / steps;
  state.counters["knocks/race"] = static_cast<double>(knocks) / static_cast<double>(state.iterations());
  state.counters["moving_at_end"] = static_cast<double>(moving);
}

}  // namespace

BENCHMARK(PhysicsStepKnocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PhysicsStepMarkersOnly)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsStep)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
