// CPU time per frame spent building the draw lists (3D instances and UI quads) for the gallery and
// for a race-like scene of 5 horses built from primitives on a track of 3,000 objects; the same
// frames drawn by the GL driver (llvmpipe under Xvfb: software, so that figure is the CPU's too);
// heap allocations per steady-state frame (the process's and the game's own); and the frame rate the window reaches
// with the gallery. Without DISPLAY it starts its own Xvfb.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <SDL.h>
#include <epoxy/gl.h>

#include "bench/common/allocation_counter.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "render/gallery/gallery_scene.hpp"
#include "render/window_system.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::Vector3;

constexpr float kPi = 3.14159265f;
constexpr int kTrackObjects = 3000;

// A point on an oval track of two straights and two bends, t in 0..1, and its heading in degrees.
Vector3 TrackPoint(float t, float lane, float* yaw) {
  const float straight = 120, radius = 45 + lane;
  const float bend = kPi * radius, total = 2 * straight + 2 * bend;
  float d = std::fmod(t, 1.0f) * total;
  if (d < straight) {
    *yaw = 0;
    return {radius, 0, d - straight / 2};
  }
  d -= straight;
  if (d < bend) {
    float a = d / radius;
    *yaw = a * 180 / kPi;
    return {radius * std::cos(a), 0, straight / 2 + radius * std::sin(a)};
  }
  d -= bend;
  if (d < straight) {
    *yaw = 180;
    return {-radius, 0, straight / 2 - d};
  }
  d -= straight;
  float a = d / radius + kPi;
  *yaw = a * 180 / kPi;
  return {radius * std::cos(a), 0, -straight / 2 + radius * std::sin(a)};
}

struct RaceScene {
  std::vector<GameObject*> horses;
  GameObject* camera = nullptr;
  int renderers = 0;

  void Build() {
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
    camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->backgroundColor = {0.55f, 0.72f, 0.9f, 1};
    GameObject* track = GameObject::Create("Track");
    auto add = [&](PrimitiveType type, Vector3 p, float yaw, Vector3 scale, Color c) {
      GameObject* o = engine::Primitives::CreatePrimitive(type, {}, &track->transform(), c);
      o->transform().SetLocalPosition(p);
      o->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
      o->transform().SetLocalScale(scale);
      ++renderers;
    };
    add(PrimitiveType::Plane, {0, -0.01f, 0}, 0, {16, 1, 24}, {0.35f, 0.62f, 0.3f, 1});
    // Hurdles (3 parts each), position markers, then rail posts and rails to make up the count.
    const int hurdles = 24;
    for (int i = 0; i < hurdles; ++i)
      for (float lane : {-6.0f, 0.0f, 6.0f}) {
        float yaw = 0;
        Vector3 p = TrackPoint((i + 0.5f) / hurdles, lane, &yaw);
        add(PrimitiveType::Box, p + Vector3{0, 0.5f, 0}, yaw, {6, 0.15f, 0.15f}, Color::white());
      }
    const int markers = 475;
    for (int i = 0; i < markers; ++i) {
      float yaw = 0;
      add(PrimitiveType::Box, TrackPoint(static_cast<float>(i) / markers, -8, &yaw), yaw, {0.2f, 0.05f, 0.2f},
          {0.9f, 0.9f, 0.2f, 1});
    }
    int left = kTrackObjects - renderers;
    for (int i = 0; i < left; ++i) {
      float yaw = 0;
      float lane = i % 2 ? 9.0f : -10.0f;
      Vector3 p = TrackPoint(static_cast<float>(i / 2) / (left / 2), lane, &yaw);
      if (i % 4 < 2) add(PrimitiveType::Cylinder, p + Vector3{0, 0.6f, 0}, yaw, {0.12f, 0.6f, 0.12f}, Color::white());
      else add(PrimitiveType::Box, p + Vector3{0, 1.1f, 0}, yaw, {0.08f, 0.08f, 1.6f}, Color::white());
    }
    for (int i = 0; i < 5; ++i) {
      GameObject* h = render::BuildPrimitiveHorse("Horse" + std::to_string(i), nullptr,
                                                  {0.4f + 0.1f * i, 0.25f, 0.15f, 1}, {0.2f * i, 0.3f, 0.9f, 1});
      horses.push_back(h);
    }
    Place(0);
  }

  // Horses along their lanes, the camera behind the leader.
  void Place(float t) {
    if (horses.empty()) return;  // the gallery has none
    for (size_t i = 0; i < horses.size(); ++i) {
      float yaw = 0;
      Vector3 p = TrackPoint(t + 0.002f * i, -4.0f + 2.0f * i, &yaw);
      horses[i]->transform().SetLocalPosition(p);
      horses[i]->transform().SetLocalRotation(Quaternion::Euler(0, yaw, 0));
    }
    Vector3 lead = horses[0]->transform().position();
    Vector3 back = horses[0]->transform().forward() * -10.0f;
    camera->transform().SetPosition(lead + back + Vector3{0, 5, 0});
    camera->transform().LookAt(lead + Vector3{0, 1, 0});
  }
};

// One world with its window, made once for all benchmarks of a kind.
struct Fixture {
  engine::World world{engine::WorldOptions::Quiet()};
  render::WindowSystem* window = nullptr;
  RaceScene race;

  explicit Fixture(bool gallery) {
    engine::World::Scope scope(world);
    std::string why;
    window = render::WindowSystem::Attach(world, {}, &why);
    if (!window) {
      std::fprintf(stderr, "no window: %s\n", why.c_str());
      std::exit(1);
    }
    if (gallery) render::GalleryScene::Build();
    else race.Build();
    world.RunFrames(2);  // uploads, first layouts
  }
};

// Made on first use and gone before the display (main ends them), each with its own GL context.
std::unique_ptr<Fixture> gallery, race;
Fixture& Use(std::unique_ptr<Fixture>& slot, bool isGallery) {
  if (!slot) slot = std::make_unique<Fixture>(isGallery);
  slot->window->window().MakeCurrent();
  return *slot;
}
Fixture& Gallery() { return Use(gallery, true); }
Fixture& Race() { return Use(race, false); }

void Report(benchmark::State& state, Fixture& f, bench::Allocations allocs) {
  const auto& r = f.window->renderer();
  state.counters["instances"] = static_cast<double>(r.scene().instanceCount());
  state.counters["culled"] = static_cast<double>(r.scene().culledCount());
  state.counters["batches"] = static_cast<double>(r.scene().batchCount());
  state.counters["ui_quads"] = static_cast<double>(r.ui().quadCount());
  // Every allocation of the process (the GL driver's included), and those of the game's own code.
  auto frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(allocs.total) / frames;
  state.counters["game_allocs/frame"] = static_cast<double>(allocs.game) / frames;
}

void BuildFrames(benchmark::State& state, Fixture& f, bool moving) {
  engine::World::Scope scope(f.world);
  auto& r = f.window->renderer();
  float t = 0;
  f.race.Place(0);
  auto before = bench::AllocationCount();
  for (auto _ : state) {
    if (moving) f.race.Place(t = std::fmod(t + 0.0005f, 1.0f));
    r.Build(f.world, 1280, 720);
    benchmark::ClobberMemory();
  }
  Report(state, f, bench::AllocationCount() - before);
}

void DrawFrames(benchmark::State& state, Fixture& f, bool moving) {
  engine::World::Scope scope(f.world);
  auto& r = f.window->renderer();
  float t = 0;
  f.race.Place(0);
  auto before = bench::AllocationCount();
  for (auto _ : state) {
    if (moving) f.race.Place(t = std::fmod(t + 0.0005f, 1.0f));
    r.Render(f.world, 1280, 720);
    glFinish();  // the driver's work is part of the frame
  }
  Report(state, f, bench::AllocationCount() - before);
}

void BM_BuildDrawLists_Gallery(benchmark::State& s) { BuildFrames(s, Gallery(), false); }
// The horses stand at the start, the camera behind them looking down the straight: a fixed view, so
// that runs compare (the matrices are rebuilt every frame whether or not anything moved).
void BM_BuildDrawLists_Race5Horses3000Objects(benchmark::State& s) { BuildFrames(s, Race(), false); }
void BM_RenderFrame_Gallery(benchmark::State& s) { DrawFrames(s, Gallery(), false); }
void BM_RenderFrame_Race5Horses3000Objects(benchmark::State& s) { DrawFrames(s, Race(), false); }
// Round the track: the view, and so what is culled, changes every frame.
void BM_BuildDrawLists_RaceMovingCamera(benchmark::State& s) { BuildFrames(s, Race(), true); }

// Whole frames of the world with the real clock paced at the display's rate: the rate reached.
void BM_WindowFrameRate_Gallery(benchmark::State& state) {
  Fixture& f = Gallery();
  f.world.SetClock(std::make_unique<engine::RealClock>());
  f.world.frameTime().SetTargetFrameRate(f.window->window().refreshRate());
  auto start = std::chrono::steady_clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    f.world.RunFrame();
    ++frames;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["fps"] = frames / secs;
  // The window paces at 60 Hz when the display reports no rate (Xvfb does not): that is a setting,
  // not a measurement, so it is shown under another name.
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    state.counters["display_hz"] = mode.refresh_rate;
  else state.counters["paced_hz_assumed"] = f.window->window().refreshRate();
}

BENCHMARK(BM_BuildDrawLists_Gallery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrawLists_Race5Horses3000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrawLists_RaceMovingCamera)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrame_Gallery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame_Race5Horses3000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameRate_Gallery)->Unit(benchmark::kMillisecond)->Iterations(180);

}  // namespace

int main(int argc, char** argv) {
  render_test::XvfbServer xvfb;
  if (!std::getenv("DISPLAY")) {
    std::string why;
    if (!xvfb.Start(&why)) {
      std::fprintf(stderr, "no display and no Xvfb: %s\n", why.c_str());
      return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
  }
  // GALLOPRA_BENCH_PNG=DIR also writes a picture of each scene there, to see what was measured.
  if (const char* dir = std::getenv("GALLOPRA_BENCH_PNG")) {
    for (auto* f : {&Gallery(), &Race()}) {
      engine::World::Scope scope(f->world);
      f->window->renderer().Render(f->world, 1280, 720);
      std::string error;
      std::string file = std::string(dir) + (f == gallery.get() ? "/bench_gallery.png" : "/bench_race.png");
      if (!render::WritePng(file, f->window->renderer().ReadView(), &error))
        std::fprintf(stderr, "%s\n", error.c_str());
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gallery.reset();
  race.reset();
  return 0;
}
