/*
 * Drives tweens frame by frame in a quiet world and checks where the button stands at chosen
 * moments. A Tween::MoveTo call only starts a move; the position changes as the world runs frames,
 * at 60 to the second. The tests cover the curves and the exact landing, completions that start
 * further work, and moves that are paused, replaced or orphaned by a destroyed target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/message_table.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_system.hpp"

using namespace engine;

namespace {

struct TweenTest : ::testing::Test {
  // GameObject::Create is given no world, so the world is declared first and exists when the
  // button is made.
  World world{WorldOptions::Quiet()};
  GameObject* button = GameObject::Create("SoundBtn");
};

TEST_F(TweenTest, LandsExactlyOnTargetAtItsTime) {
  for (EaseType ease : {EaseType::linear, EaseType::easeInOutSine}) {
    // The round before left the button on its target, so the start is put back.
    button->transform().SetPosition({0, 0, 0});
    Tween::MoveTo(button, {120, -33.3f, 0}, 0.2f, ease);
    world.RunFrames(6);  // 0.1 s: half the time
    float x = button->transform().position().x;
    EXPECT_NEAR(x, 60, 0.5) << "both curves are halfway at half the time";
    world.RunFrames(5);
    EXPECT_NE(button->transform().position().x, 120);
    world.RunFrames(1);  // 12 frames = 0.2 s
    EXPECT_EQ(button->transform().position(), Vector3(120, -33.3f, 0));
    EXPECT_FALSE(Tween::IsTweening(button));
  }
  // easeInOutSine starts slowly: after a tenth of the time it has done far less than a tenth.
  button->transform().SetPosition({0, 0, 0});
  // At a tenth of the time the sine curve gives (1 - cos(0.1π)) / 2 ≈ 0.024, about 2.4 of 100,
  // where a linear move would be at 10.
  Tween::MoveTo(button, {100, 0, 0}, 1, EaseType::easeInOutSine);
  world.RunFrames(6);
  EXPECT_LT(button->transform().position().x, 5);
}

TEST_F(TweenTest, CompletionsChainTheNextTweenAndNamedMessages) {
  // The settings fly-out: sound button out, then the music button, then a named message.
  struct FlyOut : Component {
    std::vector<std::string> calls;
    const MessageTable& Messages() const override {
      static const MessageTable table{{"offObj", &FlyOut::OffObj}};
      return table;
    }
    void OffObj() { calls.push_back("offObj"); }
  };
  GameObject* menu = GameObject::Create("setting");
  auto* fly = menu->AddComponent<FlyOut>();
  GameObject* music = GameObject::Create("MusicBtn");
  double musicStarted = -1;

  TweenArgs first;
  first.position = {0, 100, 0};
  first.time = 0.2f;
  first.easetype = EaseType::easeInOutSine;
  first.onCompleteAction = [&] {
    musicStarted = world.frameTime().time();
    TweenArgs second;
    second.position = {0, 200, 0};
    second.time = 0.2f;
    second.onComplete = "offObj";
    // The moved object is the music button, but the message goes to the menu, whose FlyOut lists
    // the name in its table.
    second.oncompletetarget = menu;
    Tween::MoveTo(music, second);
  };
  Tween::MoveTo(button, first);
  // Two moves of 0.2 s one after the other need 0.4 s, which leaves 0.1 s to spare.
  world.RunFor(0.5);
  EXPECT_EQ(button->transform().position(), Vector3(0, 100, 0));
  EXPECT_NEAR(musicStarted, 0.2, 1e-3);
  EXPECT_EQ(music->transform().position(), Vector3(0, 200, 0));
  EXPECT_EQ(fly->calls, std::vector<std::string>{"offObj"});
}

TEST_F(TweenTest, PausedTimeAnotherMoveAndADestroyedTarget) {
  Tween::MoveTo(button, {10, 0, 0}, 1);
  world.frameTime().SetTimeScale(0);
  world.RunFrames(30);
  EXPECT_EQ(button->transform().position().x, 0) << "tweens run on game time";
  world.frameTime().SetTimeScale(1);
  // Both moves would be over after the second that follows, so ending at -10 shows that the first
  // no longer writes the position.
  Tween::MoveTo(button, {-10, 0, 0}, 0.5f);  // replaces the first move
  world.RunFor(1);
  EXPECT_EQ(button->transform().position().x, -10);

  bool completed = false;
  TweenArgs a;
  a.position = {5, 5, 5};
  a.time = 0.3f;
  a.onCompleteAction = [&] { completed = true; };
  Tween::MoveTo(button, a);
  engine::Destroy(button);
  world.RunFor(1);
  EXPECT_FALSE(completed);
  // The count shows that the tween itself is gone, not just its completion left uncalled.
  EXPECT_EQ(world.GetSystem<TweenSystem>().running(), 0u);
}

}  // namespace
