#pragma once
// The race scene's controller object and HUD as the scene builds them, with a stand-in for the
// scene's player-horse controller (on the object tagged "MainCamera") that writes down what it is
// asked to do, and a roster of members made by hand.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/core/preferences.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/race_horses.hpp"
#include "game/race/show_result_ui.hpp"
#include "game/race/ui_controller.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/scenes/race_hud.hpp"
#include "tests/unit/game/race/online_fixture.hpp"

namespace racetest {

struct FakeHorses : engine::Component, game::RaceHorses {
  std::vector<std::string> calls;  // "my 0", "other 2", "ai 1 Blaze0042", "go", "jump", "end"
  std::vector<engine::Ref<engine::GameObject>> players_;
  void InstantiateMyHorse(const game::Player& p) override { calls.push_back("my " + std::to_string(p.posi)); }
  void InstantiateOtherHorse(const game::Player& p) override { calls.push_back("other " + std::to_string(p.posi)); }
  void InstantiateAiHorese(int32_t slot, const std::string& name, int32_t) override {
    calls.push_back("ai " + std::to_string(slot) + " " + name);
  }
  void shuruKaro() override { calls.push_back("go"); }
  void jump() override { calls.push_back("jump"); }
  void EndOfRun() override { calls.push_back("end"); }
  std::vector<engine::Ref<engine::GameObject>>& HorseList() override { return players_; }
};

class RaceHudTest : public OnlineRaceTest {
 protected:
  FakeHorses* horses = nullptr;
  game::ControllerLogic* logic = nullptr;
  game::UiController* ui = nullptr;
  engine::GameObject* canvas = nullptr;

  void SetUp() override {
    OnlineRaceTest::SetUp();
    auto& gm = game::GameManager::Instance();
    gm.MyPlayer->Name = "me";
    gm.MyPlayer->DbRegId = "db7";
    gm.RoomMode = 2;
    gm.Mycash = 10000;
    game::RoomManager::CurrentRoom()->Name = "1000";
    game::RoomManager::IsHost() = false;
    game::Preferences::Instance()._helpScreen = game::UiController::kHelpScenes;  // help seen already
  }
  void TearDown() override { game::PlayerInfo::_playerListings().clear(); }

  // A roster row; the own row shares MyPlayer as the room client makes it.
  std::shared_ptr<game::Player> Member(uint32_t id, int32_t slot) {
    auto& gm = game::GameManager::Instance();
    auto p = id == gm.MyPlayer->Id ? gm.MyPlayer : std::make_shared<game::Player>();
    p->Id = id;
    p->posi = slot;
    p->Name = "rider" + std::to_string(id);
    auto* row = engine::GameObject::Create("PlayerListing");
    auto* listing = row->AddComponent<game::PlayerListing>();
    listing->Player = p;
    game::PlayerInfo::_playerListings().emplace_back(listing);
    return p;
  }

  // Builds the scene's objects and runs the frame in which they start.
  void Scene() {
    auto* camera = engine::GameObject::Create("Camera");
    camera->SetTag("MainCamera");
    horses = camera->AddComponent<FakeHorses>();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>()->SetStretch();
    game::BuildRaceHud(canvas);
    auto* controller = engine::GameObject::Find("RaceController");
    logic = controller->GetComponent<game::ControllerLogic>();
    ui = controller->GetComponent<game::UiController>();
    world.RunFrame();
  }

  engine::GameObject* Row(int i) const { return ui->PlInfo[i].get(); }
  std::string RowText(int i, int child) const {
    return Row(i)->transform().GetChild(child)->gameObject().GetComponent<engine::Text>()->text;
  }
  bool RowChildShown(int i, int child) const { return Row(i)->transform().GetChild(child)->gameObject().activeSelf(); }

  // The tags of the requests that reach the server within a short while, in order.
  std::vector<uint16_t> Requests() {
    std::vector<uint16_t> tags;
    while (auto m = server.WaitForMessage(std::chrono::milliseconds(150))) tags.push_back(m->Tag());
    return tags;
  }

  static net::Rank R(const std::string& id, const std::string& name, float time,
                     int32_t way = net::Rank::FinishedWayPoint) {
    net::Rank r;
    r.Id = id;
    r.Name = name;
    r.TrackTimeSpend = time;
    r.DeltaTimeSpend = time;
    r.WayPointCross = way;
    r.DbId = id == net::Rank::ComputerRiderId ? "Ai" : "db" + id;
    r.FbId = "notfb";
    return r;
  }
};

}  // namespace racetest
