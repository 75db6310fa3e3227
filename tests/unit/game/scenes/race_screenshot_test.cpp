// The race scene drawn by the real renderer in a window under our own Xvfb: the field on its start
// slots before the start, and the race under way with the gauge. The pictures stay in the build
// folder (screenshots/).
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/slider.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/controller_logic.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/ui_controller.hpp"
#include "game/scenes/race_scene.hpp"
#include "tests/support/screenshot_test.hpp"
#include "tests/support/text_contrast.hpp"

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

using game::GameManager;

class RaceScreenshot : public test_support::ScreenshotTest<> {
 protected:
  void Attach() { OpenWindow(world); }

  // The picture is checked for a scene rather than a blank: the sky above, the ground below.
  render::Picture Capture(const std::string& name) { return ScreenshotTest::Capture(world, name); }

  engine::World world{engine::WorldOptions::Quiet()};

  // The scene with the player in slot 2, another player and three computer riders.
  game::MyPlayerController* Field() {
    engine::World::Scope scope(world);
    GameManager& gm = GameManager::Instance();
    gm.isTrainingMode = false;
    gm.RoomMode = 0;
    game::BuildRaceScene();
    auto* player = engine::FindObjectOfType<game::MyPlayerController>();
    EXPECT_NE(player, nullptr);
    player->InstantiateOtherHorse(Rider(8, "Ann", 0, 6));
    player->InstantiateAiHorese(1, "Rusty", 2);
    player->InstantiateMyHorse(Rider(7, "rider", 2, 3));
    player->InstantiateAiHorese(3, "Blaze", 9);
    player->InstantiateAiHorese(4, "Comet", 0);
    return player;
  }

  // Sky above, the track below: a scene was drawn, not a blank.
  static void ExpectSkyAndGround(const render::Picture& p) {
    const auto* sky = p.at(p.width / 2, 4);
    EXPECT_GT(sky[2], sky[0]) << "no sky at the top";
    const auto* ground = p.at(p.width / 2, p.height * 3 / 4);
    EXPECT_GT(ground[0], ground[2]) << "no track below the horse";
  }
};

TEST_F(RaceScreenshot, TheFieldInItsStalls) {
  ASSERT_NE(Field(), nullptr);
  world.RunFrames(2);
  {
    // The picture is of the field, not of the help that opens over it: the player closes it.
    engine::World::Scope scope(world);
    if (auto* ui = engine::FindObjectOfType<game::UiController>()) ui->OffHelp();
  }
  Attach();
  ExpectSkyAndGround(Capture("race_start"));
}

// The race starts as the server's start begins it (the countdown, then the controls with the
// dial) and runs headless to the middle; only the picture is drawn.
TEST_F(RaceScreenshot, MidRaceWithTheGauge) {
  ASSERT_NE(Field(), nullptr);
  world.RunFrames(2);
  {
    engine::World::Scope scope(world);
    auto* logic = engine::FindObjectOfType<game::ControllerLogic>();
    ASSERT_NE(logic, nullptr);
    logic->StartRaceNow();
  }
  world.RunFor(30);
  {
    engine::World::Scope scope(world);
    auto* hit = engine::GameObject::Find("HitButton");
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->activeInHierarchy()) << "the dial is up mid-race";
    // The dial was once moved into the race controls with its offsets taken from another origin,
    // which put it off the screen while the bot could still press it.
    auto* canvas = hit->GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    const engine::Rect screen = canvas->rect();
    const engine::Rect button = hit->GetComponent<engine::Graphic>()->rect();
    EXPECT_TRUE(screen.Contains(button.position()) && screen.Contains(button.position() + button.size()))
        << "the hit button lies off the screen";
    auto* player = engine::FindObjectOfType<game::MyPlayerController>();
    ASSERT_TRUE(player->MapPosi);
    EXPECT_GT(player->MapPosi->value(), 50) << "the mini-map's marker follows the horse";
  }
  Attach();
  auto picture = Capture("race_mid");
  ExpectSkyAndGround(picture);
  EXPECT_TRUE(test_support::TextsReadable(world, picture, 7));  // pot, position, JUMP, HIT, Leave, Camera
}

// After the finish the orbit camera circles the player's horse.
TEST_F(RaceScreenshot, OrbitAfterTheFinish) {
  game::MyPlayerController* player = Field();
  ASSERT_NE(player, nullptr);
  world.RunFrames(2);
  {
    engine::World::Scope scope(world);
    player->shuruKaro();
  }
  world.RunFor(130);
  {
    engine::World::Scope scope(world);
    ASSERT_TRUE(GameManager::Instance().MyFinish);
    auto* orbit = engine::GameObject::Find("RotateCam");
    ASSERT_NE(orbit, nullptr) << "the orbit camera is on";
  }
  Attach();
  ExpectSkyAndGround(Capture("race_finish"));
}

}  // namespace
