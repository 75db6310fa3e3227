// The full race scene (track, 475 markers, 25 hurdles, scenery, five horses galloping with the
// gauge swinging): CPU time per frame of the whole game loop headless, and the time to build the
// renderer's draw lists for a frame of it (in a window under Xvfb; its own when DISPLAY is unset).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/scenes/race_scene.hpp"
#include "render/window_system.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

// A member of the room: id, name, start slot and horse type.
game::Player Rider(uint32_t id, const char* name, int32_t slot, int32_t type) {
  game::Player p;
  p.Id = id;
  p.Name = name;
  p.posi = slot;
  p.TypeNo = type;
  return p;
}

// A race of the player, another player and three computer riders, started and run `warm` seconds.
void StartRace(engine::World& world, float warm) {
  engine::World::Scope scope(world);
  game::GameManager& gm = game::GameManager::Instance();
  gm.isTrainingMode = false;
  gm.RoomMode = 0;
  game::BuildRaceScene();
  auto* player = engine::FindObjectOfType<game::MyPlayerController>();
  player->InstantiateOtherHorse(Rider(8, "Ann", 0, 6));
  player->InstantiateAiHorese(1, "Rusty", 2);
  player->InstantiateMyHorse(Rider(7, "rider", 2, 3));
  player->InstantiateAiHorese(3, "Blaze", 9);
  player->InstantiateAiHorese(4, "Comet", 0);
  world.RunFrames(2);
  player->shuruKaro();
  world.RunFor(warm);
}

void BM_RaceFrameHeadless(benchmark::State& state) {
  engine::World world{engine::WorldOptions::Quiet()};
  StartRace(world, 5);
  for (auto _ : state) world.RunFrame();
  state.counters["objects"] = static_cast<double>(world.objects().size());
}

void BM_RaceDrawListBuild(benchmark::State& state) {
  engine::World world{engine::WorldOptions::Quiet()};
  std::string why;
  render::WindowSystem* window = render::WindowSystem::Attach(world, {}, &why);
  if (!window) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  StartRace(world, 1);
  engine::World::Scope scope(world);
  auto& r = window->renderer();
  for (auto _ : state) {
    r.Build(world, 1280, 720);
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = static_cast<double>(r.scene().instanceCount());
  state.counters["culled"] = static_cast<double>(r.scene().culledCount());
  state.counters["batches"] = static_cast<double>(r.scene().batchCount());
}

// 3,000 frames at 60 per second: 50 s of the race, all five horses still running.
BENCHMARK(BM_RaceFrameHeadless)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RaceDrawListBuild)->Unit(benchmark::kMicrosecond);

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
