// The main-thread cost of one JoinSuccess answer, from the room client's handler through the roster
// rows, for a full room (5 members) and for a hostile server's list of 2,000 members, which is
// refused as a whole.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/main_menu_scene.hpp"
#include "net/client_events.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"
#include "net/room_record.hpp"
#include "net/room_subjects.hpp"

namespace {

net::MessageReceivedEventArgs JoinAnswer(int members) {
  net::MessageWriter w;
  net::WriteRoom(w, {.Id = 12, .Name = "1000", .Mode = 0, .MaxPlayers = 5, .CurrentPlayers = 5});
  for (int i = 0; i < members; ++i)
    net::WritePlayer(w, {.Id = static_cast<uint32_t>(i + 1),
                         .Name = "Rider " + std::to_string(i),
                         .IsHost = i == 0,
                         .posi = i,
                         .TypeNo = 0,
                         .DbRegId = "db" + std::to_string(i)});
  net::MessageReceivedEventArgs e;
  e.message = std::make_shared<const net::Message>(net::Message::Create(net::RoomSubjects::JoinSuccess, w));
  return e;
}

void BM_JoinSuccess(benchmark::State& state) {
  engine::World world{engine::WorldOptions::Quiet()};
  world.scenes().SetBuildList(
      {{"Splash", {}}, {"Login", {}}, {"Level", {}}, {"MainMenu_horse", game::CreateRosterObject}, {"Race", {}}});
  world.scenes().LoadNow(3);
  world.RunFrames(2);
  const auto answer = JoinAnswer(static_cast<int>(state.range(0)));
  size_t rows = 0;
  for (auto _ : state) {
    game::RoomManager::OnDataHandler(answer);
    state.PauseTiming();
    rows = game::PlayerInfo::_playerListings().size();
    game::RoomManager::onSuccessfulLeaveRoom().Raise();
    world.RunFrame();  // the rows' objects go
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_JoinSuccess)->Arg(5)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
