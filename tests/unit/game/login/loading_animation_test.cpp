/*
 * Runs the two loading indicators on a simulated clock and compares what they show at fixed
 * moments. The dots are read once per step, half a step away from each change, so a frame of drift
 * cannot alter the result. The spinner is measured while it turns, again once its particle has
 * reached its limit, and after the stop. Each test builds its own world, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"
#include "game/login/loading_animation.hpp"
#include "game/login/loading_text_animation.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(LoadingDots, CycleThroughOneToFourDotsAndNoneEveryThreeTenths) {
  engine::World world(gametest::QuietOptions());
  auto* o = engine::GameObject::Create("Dots");
  auto* text = o->AddComponent<engine::Text>();
  o->AddComponent<game::loadingAnimation>()->Loading_text = "Loading";
  world.RunFrames(1);
  std::vector<std::string> seen{text->text};
  world.RunFor(0.15);  // half a step: away from the step boundaries
  for (int i = 0; i < 5; ++i) {
    world.RunFor(0.3);
    seen.push_back(text->text);
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Loading.", "Loading..", "Loading...", "Loading....", "Loading", "Loading."}));
}

TEST(LoadingSpinner, TurnsAndSwingsOutWhileAnimatingAndResetsWhenStopped) {
  engine::World world(gametest::QuietOptions());
  auto* spinner = engine::GameObject::Create("Spinner");
  spinner->SetActive(false);  // wakes with its references set, as in a scene
  auto* particle = engine::GameObject::Create("Particle", &spinner->transform());
  auto* animation = spinner->AddComponent<game::LoadingAnimation>();
  animation->Particles = particle;
  spinner->SetActive(true);
  world.RunFrames(1);
  const engine::Vector3 start = particle->transform().position();
  animation->StartLoaderAnimation();
  world.RunFor(0.25);
  EXPECT_NEAR(spinner->transform().localRotation().eulerAngles().z, 90, 7);
  EXPECT_NEAR(particle->transform().localPosition().x, 0.125f, 0.01f) << "moves at Radius units per second";
  // A quarter of a second gave 0.125, which is 0.5 units per second. After 1.25 seconds that speed
  // alone would give 0.625, so reading 0.5 here shows that the limit holds.
  world.RunFor(1);
  EXPECT_NEAR(particle->transform().localPosition().x, 0.5f, 1e-4f) << "stops at the offset";
  animation->StopLoaderAnimation();
  EXPECT_FALSE(particle->activeSelf());
  EXPECT_NEAR((particle->transform().position() - start).magnitude(), 0, 1e-4f);
}

}  // namespace
