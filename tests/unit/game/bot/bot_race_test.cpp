#include "game/bot/bot_race.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/bot/bot_player.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/controller_logic.hpp"
#include "game/scenes/scene_layout.hpp"

namespace {

using engine::GameObject;
using game::BotRace;
using game::layout::Placed;

engine::WorldOptions Quiet() {
  engine::WorldOptions o;
  o.logToStderr = false;
  return o;
}

// A stand-in race scene with the controls the bot looks for, laid out in a canvas so that its
// clicks are hit-tested as a player's would be.
class BotRaceTest : public ::testing::Test {
 protected:
  BotRaceTest() {
    engine::World::Scope scope(world);
    world.scenes().SetBuildList({{"Race", [] {}}});
    world.scenes().LoadNow(0);
    bot = GameObject::Create("Bot")->AddComponent<game::BotPlayer>();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    controls = Placed(BotRace::kControls, canvas, {1280, 720}, {0, 0});
    jump = AddButton(BotRace::kJumpButton, {-300, 200}, &jumps);
    board = Placed(BotRace::kResultBoard, canvas, {900, 600}, {0, 0});
    // As on the race's board: a frame first, holding the header and then the five rows.
    frame = Placed("Frame", board, {900, 600}, {0, 0});
    Placed("Header", frame, {10, 10}, {0, -280});
    for (int row = 1; row <= 5; ++row) {
      GameObject* r = Placed(("Row" + std::to_string(row)).c_str(), frame, {800, 80}, {0, -300.0f + 100 * row});
      for (int child = 0; child < 10; ++child) {
        GameObject* c = Placed(("C" + std::to_string(child)).c_str(), r, {40, 40}, {0, 0});
        if (child == 2) c->AddComponent<engine::Text>()->text = std::to_string(row);
        if (child == 4) c->SetActive(false);
      }
      r->SetActive(false);
    }
    board->SetActive(false);
    horse = GameObject::Create("Horse");
    horse->SetTag(BotRace::kOwnHorseTag);
  }

  GameObject* AddButton(const char* name, engine::Vector2 at, int* clicks) {
    GameObject* o = Placed(name, controls, {120, 80}, at);
    o->AddComponent<engine::Image>();
    o->AddComponent<engine::Button>()->onClick.AddListener(o->GetComponent<engine::Button>(), [clicks] { ++*clicks; });
    return o;
  }
  GameObject* Hurdle(engine::Vector3 at) {
    GameObject* h = GameObject::Create(BotRace::kHurdle);
    h->AddComponent<engine::BoxCollider>()->isTrigger = true;
    h->transform().SetPosition(at);
    return h;
  }
  // Runs frames with the bot's race.
  void Run(double seconds) {
    const double until = world.frameTime().time() + seconds;
    while (world.frameTime().time() < until && !world.hasQuit()) {
      world.RunFrame();
      engine::World::Scope scope(world);
      race.Frame(*bot);
    }
  }

  engine::World world{Quiet()};
  engine::World::Scope scope{world};
  game::BotPlayer* bot = nullptr;
  BotRace race{7};
  GameObject* canvas = nullptr;
  GameObject* controls = nullptr;
  GameObject* jump = nullptr;
  GameObject* board = nullptr;
  GameObject* frame = nullptr;  // the board's first child, holding the rows
  GameObject* horse = nullptr;
  int jumps = 0;
};

TEST_F(BotRaceTest, ItJumpsOnceForEachHurdleCloseAheadInItsOwnLane) {
  Hurdle({0, 0, 5});   // ahead, in its lane
  Hurdle({3, 0, 5});   // as close, but in the next lane
  Hurdle({0, 0, -3});  // behind
  Hurdle({0, 0, 40});  // far ahead
  Run(0.5);
  EXPECT_EQ(jumps, 1);
  horse->transform().SetPosition({0, 0, 36});
  Run(0.5);
  EXPECT_EQ(jumps, 2) << "the far hurdle, once the horse has come close";
}

TEST_F(BotRaceTest, ReadsItsPlaceAndTheFieldOffTheBoard) {
  struct Case {
    const char* what;
    int rows;
    int ownRow;  // 0: no row is its own
    const char* placeText;
    std::optional<BotRace::Board> read;
  } cases[] = {
      {"third of five", 5, 3, "3", BotRace::Board{3, 5}},
      {"first of two", 2, 1, "1", BotRace::Board{1, 2}},
      {"its own row not yet there", 4, 0, "", std::nullopt},
      {"a place that is no number", 3, 2, "?", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int row = 1; row <= 5; ++row) {
      GameObject* r = &frame->transform().GetChild(row)->gameObject();
      r->SetActive(row <= c.rows);
      r->transform().GetChild(4)->gameObject().SetActive(row == c.ownRow);
      r->transform().GetChild(2)->gameObject().GetComponent<engine::Text>()->text =
          row == c.ownRow ? c.placeText : std::to_string(row);
    }
    board->SetActive(true);
    EXPECT_EQ(BotRace::ReadBoard(board), c.read);
  }
  EXPECT_EQ(BotRace::ResultLine({2, 5}, 51250), "race result: rank 2 of 5, purse 51250");
}

class BotResultTest : public BotRaceTest {
 protected:
  game::ControllerLogic* logic = nullptr;

  // An exiting bot whose horse has finished third with three rows on the board and a field of five.
  void Finish() {
    game::GameManager::Instance().isTrainingMode = true;  // a controller that listens to nothing
    logic = GameObject::Create("RaceController")->AddComponent<game::ControllerLogic>();
    logic->PlPosiList = {0, 1, 2, 3, 4};
    game::BotPlayer::Settings settings;
    settings.exitAfterRace = true;
    bot = game::BotPlayer::Attach(world, settings);
    game::GameManager::Instance().Mycash = 51250;
    Run(1);                        // racing
    controls->SetActive(false);    // the horse has finished
    logic->PlPosiList.pop_back();  // a rider that finished first has left
    board->SetActive(true);
    for (int row = 1; row <= 3; ++row) frame->transform().GetChild(row)->gameObject().SetActive(true);
    frame->transform().GetChild(3)->GetChild(4)->gameObject().SetActive(true);
  }
};

// A board read before the pay-out was decided would report a purse that is still to change; the
// riders still racing count in the field although they are not on the board yet.
TEST_F(BotResultTest, ItReportsOnceThePayOutIsDecidedAndThenQuits) {
  Finish();
  testing::internal::CaptureStdout();
  Run(10);
  EXPECT_FALSE(world.hasQuit()) << "the pay-out is not decided yet";
  logic->isAddCash = true;
  Run(0.1);
  EXPECT_TRUE(world.hasQuit());
  EXPECT_EQ(bot->exitCode(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "race result: rank 3 of 5, purse 51250\n");
}

TEST_F(BotResultTest, ItGivesUpWithAnErrorWhenThePayOutNeverComes) {
  Finish();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Run(BotRace::kSettleLimitSeconds - 1);
  EXPECT_FALSE(world.hasQuit());
  Run(2);
  EXPECT_TRUE(world.hasQuit());
  EXPECT_EQ(bot->exitCode(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the pay-out was never decided"), std::string::npos);
}

}  // namespace
