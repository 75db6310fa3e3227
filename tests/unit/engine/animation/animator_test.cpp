/*
 * Puts a small state machine on one Animator and steps a quiet world through it, then does the
 * same kind of check on cameras and a particle system. Parameters are set between frames, and the
 * machine takes its transitions only when the world runs, so each check follows a RunFrames or
 * RunFor call. The tests read the result back as the state name on layer 0. Times are chosen so
 * that a state is checked shortly before and shortly after its length has passed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/particle_system.hpp"
#include "engine/platform/log.hpp"

using namespace engine;

namespace {

// The horse's machine: Idle → Run on "run", any state → Jump on "jump", Jump back to Run when its
// 0.5 s are over, Run → Idle on "idle"; "online" as an int for the notice animator.
AnimatorControllerPtr HorseController() {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"run", AnimatorParameterType::Bool},
                   {"jump", AnimatorParameterType::Bool},
                   {"idle", AnimatorParameterType::Bool},
                   {"online", AnimatorParameterType::Int},
                   {"hit", AnimatorParameterType::Trigger}};
  c->states = {{"Idle", 1, true}, {"Run", 0.8f, true}, {"Jump", 0.5f, false}, {"Shown", 1, true}, {"Hit", 0.3f, false}};
  using M = AnimatorConditionMode;
  // An empty source name stands for any state. Jump and Hit leave without a condition, once one
  // full length of the state has played.
  c->transitions = {
      {"", "Jump", {{"jump", M::If}}},
      {"", "Hit", {{"hit", M::If}}},
      {"Idle", "Run", {{"run", M::If}}},
      {"Idle", "Shown", {{"online", M::Equals, 1}}},
      {"Shown", "Idle", {{"online", M::Equals, 0}}},
      {"Jump", "Run", {}, true, 1},
      {"Hit", "Idle", {}, true, 1},
      {"Run", "Idle", {{"idle", M::If}}},
  };
  return c;
}

struct AnimatorTest : ::testing::Test {
  // The world comes first because members are built in this order: it has to exist when the object
  // is created, and it is destroyed last.
  World world{WorldOptions::Quiet()};
  Animator* anim = GameObject::Create("horse")->AddComponent<Animator>(HorseController());
  bool In(const char* state) const { return anim->GetCurrentAnimatorStateInfo(0).IsName(state); }
};

TEST_F(AnimatorTest, JumpStartsAfterItsConditionAndEndsAfterTheStateLength) {
  EXPECT_TRUE(In("Idle"));
  anim->SetBool("run", true);
  world.RunFrames(1);
  EXPECT_TRUE(In("Run"));

  anim->SetBool("jump", true);
  EXPECT_FALSE(In("Jump")) << "the machine moves in the frame, not in SetBool";
  world.RunFrames(1);
  ASSERT_TRUE(In("Jump"));
  // A bool stays set until it is cleared. If it were still true, the any-state transition would
  // match again when Jump hands over to Run.
  anim->SetBool("jump", false);  // cleared 0.12 s later by the game; the state plays on
  world.RunFor(0.4);
  EXPECT_TRUE(In("Jump"));
  // The tolerance of 0.05 is 0.025 s of a 0.5 s state, a little more than one frame of 1/60 s.
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f / 0.5f, 0.05f);
  world.RunFor(0.15);
  EXPECT_TRUE(In("Run"));
}

TEST_F(AnimatorTest, PlaybackSpeedScalesTheStateClock) {
  anim->SetBool("jump", true);
  world.RunFrames(1);
  anim->SetBool("jump", false);
  anim->speed = 0.5f;  // a 0.5 s jump now takes 1 s
  // 0.8 s at half speed is 0.4 s of state time, short of 0.5; the 0.3 s that follow bring it to
  // 0.55 and end the jump.
  world.RunFor(0.8);
  EXPECT_TRUE(In("Jump"));
  world.RunFor(0.3);
  EXPECT_TRUE(In("Run"));
}

TEST_F(AnimatorTest, IntegersTriggersAndUnknownParameters) {
  anim->SetInteger("online", 1);
  world.RunFrames(1);
  EXPECT_TRUE(In("Shown"));
  anim->SetInteger("online", 0);
  world.RunFrames(1);
  EXPECT_TRUE(In("Idle"));

  anim->SetTrigger("hit");
  world.RunFrames(1);
  EXPECT_TRUE(In("Hit"));
  // Hit lasts 0.3 s. A trigger that was still set would send Idle straight back to Hit, and the
  // check at 0.4 s would see that.
  world.RunFor(0.4);
  EXPECT_TRUE(In("Idle")) << "the trigger was used up by the transition it fired";

  LogCapture capture(world.log());
  anim->SetBool("gallop", true);
  anim->SetInteger("run", 3);  // wrong type
  EXPECT_EQ(anim->GetInteger("online"), 0);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'gallop' does not exist"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'run' on horse is bool, not int"));
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(1).IsName("Idle")) << "only layer 0 exists";
}

TEST(CameraAndParticles, CurrentCameraAndPlayStates) {
  World world(WorldOptions::Quiet());
  auto* mainCam = GameObject::Create("Main")->AddComponent<Camera>();
  mainCam->gameObject().SetTag("MainCamera");
  auto* back = GameObject::Create("Back")->AddComponent<Camera>();
  back->depth = 2;
  // The current camera is picked by depth and the main one by tag, so the two can differ.
  EXPECT_EQ(Camera::current(), back);
  EXPECT_EQ(Camera::main(), mainCam);
  back->gameObject().SetActive(false);
  EXPECT_EQ(Camera::current(), mainCam);
  // Disabling the component counts like deactivating the object: the tag alone does not keep a
  // camera as main.
  mainCam->SetEnabled(false);
  EXPECT_EQ(Camera::current(), nullptr);
  EXPECT_EQ(Camera::main(), nullptr);

  // A point straight ahead lands in the middle of the screen.
  back->gameObject().SetActive(true);
  Vector3 s = back->WorldToScreenPoint({0, 0, 10}, 1280, 720);
  EXPECT_NEAR(s.x, 640, 1e-3);
  EXPECT_NEAR(s.y, 360, 1e-3);
  // The reverse of the projection above: the centre pixel of a camera that was never moved or
  // turned looks along +z.
  Ray r = back->ScreenPointToRay({640, 360, 0}, 1280, 720);
  EXPECT_NEAR(r.direction.z, 1, 1e-5);

  auto* dust = GameObject::Create("matti")->AddComponent<ParticleSystem>();
  world.RunFrames(1);
  EXPECT_TRUE(dust->isPlaying());
  dust->Pause();
  float t = dust->time();
  world.RunFor(0.5);
  EXPECT_TRUE(dust->isPaused());
  // Exact equality is meant: a paused system must not advance at all.
  EXPECT_EQ(dust->time(), t);
  dust->Play();
  EXPECT_TRUE(dust->isPlaying());
  dust->Stop();
  EXPECT_TRUE(dust->isStopped());
  EXPECT_FALSE(dust->isEmitting());
}

}  // namespace
