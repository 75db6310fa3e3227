// The level scene as built, played on the simulated clock: its levels reach the panels they
// should, for a rider who does what the level asks and for one who does not.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/levels/level_goal.hpp"
#include "game/levels/level_manager.hpp"
#include "game/levels/level_plan.hpp"
#include "game/levels/level_select.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/scenes/level_scene.hpp"
#include "game/scenes/scene_list.hpp"

namespace {

using engine::GameObject;
using game::LevelManager;

class LevelSceneTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  LevelManager* m = nullptr;
  game::MyPlayerController* player = nullptr;
  std::set<const GameObject*> jumped;
  float kJumpAt = 7;

  void TearDown() override { engine::Time::SetTimeScale(1); }

  void Start(int level) {
    game::Preferences::Instance().SetLevel(level);
    game::GameManager::Instance().CurrentLevel = level;
    game::LevelSelect::LevelWanted() = true;
    game::BuildLevelScene();
    world.RunFrame();
    Found();
  }

  void Found() {
    m = engine::FindObjectOfType<LevelManager>();
    player = engine::FindObjectOfType<game::MyPlayerController>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(game::GameManager::Instance().isTrainingMode) << "a level is a training ride";
    m->HideInstruction();
  }

  // Presses Jump when a hurdle of its lane is close ahead, as an attentive rider does.
  void JumpHurdles() {
    GameObject* horse = player->meraHorse.get();
    if (!horse) return;
    const engine::Vector3 at = horse->transform().position(), ahead = horse->transform().forward();
    for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
      const GameObject* h = &c->gameObject();
      if (h->name() != "dandag" || jumped.count(h)) continue;
      engine::Vector3 d = h->transform().position() - at;
      d.y = 0;
      const float along = d.x * ahead.x + d.z * ahead.z;
      const float across = std::sqrt(std::max(0.0f, d.x * d.x + d.z * d.z - along * along));
      if (along > 0 && along < kJumpAt && across < 1.5f) {
        jumped.insert(h);
        player->jump();
      }
    }
  }

  // Plays until the level has an end panel (or `seconds` of game time went by).
  void RideUntilEnd(double seconds, bool jump) {
    const double end = world.frameTime().time() + seconds;
    while (!m->ended() && world.frameTime().time() < end) {
      if (jump) JumpHurdles();
      world.RunFrame();
    }
  }

  bool Shown(const engine::Ref<GameObject>& o) const { return o && o->activeSelf(); }
};

TEST_F(LevelSceneTest, TheLevelsRiseInDifficultyAndEachHasItsInstruction) {
  const auto& all = game::LevelPlan::All();
  ASSERT_GE(all.size(), 8u);
  int timed = 0;
  for (const auto& plan : all) {
    EXPECT_FALSE(plan.instruction.empty()) << plan.title;
    if (plan.kind == game::LevelGoal::Kind::Flags) {
      EXPECT_EQ(plan.flagsAt.size(), static_cast<size_t>(plan.objectives));
    }
    timed += plan.seconds > 0;
  }
  EXPECT_GE(timed, 6);
  EXPECT_EQ(all.front().seconds, 0) << "the first level has no clock";
}

TEST_F(LevelSceneTest, RidingToTheFlagCompletesTheFirstLevel) {
  Start(1);
  RideUntilEnd(60, false);
  EXPECT_TRUE(Shown(m->Game_Elements.LevelComplete));
  EXPECT_EQ(game::Preferences::Instance().Level(), 2);
}

// Level 3 asks for more than the base speed: a rider who never uses the gauge runs out of time.
TEST_F(LevelSceneTest, WithoutTheGaugeTheClockBeatsTheRider) {
  Start(3);
  RideUntilEnd(90, false);
  EXPECT_TRUE(Shown(m->Game_Elements.LevelFailed));
  EXPECT_EQ(m->Game_Elements.Timer_txt->text, "00:00");
  EXPECT_EQ(game::Preferences::Instance().Level(), 3);
}

// Level 2: two hurdles cleared with a jump win it; knocked ones do not count, and the ride ending
// with the goal open loses it. The second ride is the level played again from its panel.
TEST_F(LevelSceneTest, JumpedHurdlesCountKnockedOnesDoNot) {
  game::RegisterScenes(world);
  Start(2);
  for (bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jumping" : "never jumping");
    jumped.clear();
    RideUntilEnd(200, jump);
    auto* goal = engine::FindObjectOfType<game::LevelGoal>();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(Shown(m->Game_Elements.LevelComplete), jump);
    EXPECT_EQ(Shown(m->Game_Elements.LevelFailed), !jump);
    EXPECT_EQ(goal->done(), jump ? 2 : 0);
    m->RetryLevel();
    world.RunFrames(2);
    Found();
  }
}

}  // namespace
