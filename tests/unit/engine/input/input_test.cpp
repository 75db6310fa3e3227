/*
 * Feeds raw key, pointer and touch events into the input system between frames and checks what a
 * component reads from Input during Update. KeyWatcher adds up what it sees, so the totals show in
 * how many frames a state was reported. An event shows only once a frame has run, so feeding and
 * running alternate.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/log.hpp"

using namespace engine;

namespace {

// What a component sees in its Update, frame by frame.
struct KeyWatcher : Component {
  int downs = 0, ups = 0, heldFrames = 0;
  float mouseX = 0;
  void Update() override {
    // The bool adds 1 for each frame in which it is true.
    downs += Input::GetKeyDown(KeyCode::Escape);
    ups += Input::GetKeyUp(KeyCode::Escape);
    heldFrames += Input::GetKey(KeyCode::Escape);
    mouseX += Input::GetAxis("Mouse X");
  }
};

TEST(InputTest, KeysAreDownHeldAndUpInTheRightFrames) {
  World world(WorldOptions::Quiet());
  auto* w = GameObject::Create("w")->AddComponent<KeyWatcher>();
  auto& in = world.GetSystem<InputSystem>();
  world.RunFrames(1);

  in.FeedKey(KeyCode::Escape, true);
  world.RunFrames(3);
  in.FeedKey(KeyCode::Escape, false);
  world.RunFrames(2);
  EXPECT_EQ(w->downs, 1);
  EXPECT_EQ(w->heldFrames, 3);
  EXPECT_EQ(w->ups, 1);

  // The back key pressed and released between two frames still counts once.
  in.PressKey(KeyCode::Escape);
  world.RunFrames(2);
  EXPECT_EQ(w->downs, 2);
  EXPECT_EQ(w->ups, 2);

  // "Mouse X" follows the pointer's horizontal movement (× 0.1), also from a dragging finger.
  in.FeedPointerMove({100, 100});
  world.RunFrames(1);
  // The first move only sets a known starting point, so whatever it added is discarded.
  w->mouseX = 0;
  in.FeedPointerMove({150, 100});
  world.RunFrames(1);
  // The finger lands at the pointer's x of 150, so touching down adds no horizontal movement.
  in.FeedTouch(0, TouchPhase::Began, {150, 300});
  world.RunFrames(1);
  in.FeedTouch(0, TouchPhase::Moved, {130, 300});
  world.RunFrames(1);
  // From 100 to 150 gives 50 × 0.1 = 5, and the drag from 150 to 130 gives −2.
  EXPECT_NEAR(w->mouseX, 5 - 2, 1e-5);
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  in.FeedTouch(0, TouchPhase::Ended, {130, 300});
  world.RunFrames(2);
  EXPECT_EQ(in.touchCount(), 0);

  LogCapture capture(world.log());
  EXPECT_EQ(Input::GetAxis("Jump Axis"), 0);
  EXPECT_EQ(Input::GetAxis("Jump Axis"), 0);
  EXPECT_EQ(capture.Count("Jump Axis"), 1) << "logged once, not every frame";
}

}  // namespace
