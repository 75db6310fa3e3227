#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/race/lane_motion.hpp"

namespace engine {
class Animator;
class Slider;
}  // namespace engine

namespace game {

// Moves the player's own horse along its lane: eases its speed towards the gauge's target, turns it
// towards the track ahead, finds the finish line and the hurdles, reports its progress every 6 s,
// counts the race time and brings the horse to a stop after the finish.
class WayPoints : public engine::Component, public LaneMotion {
 public:
  static constexpr float MapEnd = 443;  // the mini-map marker's value once the lap is complete

  engine::Ref<engine::GameObject> waypoint_parent;
  bool loop = false;
  bool aiwen = true;  // the horse does not move
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Slider> MapPosi;
  bool isStartRound = false;
  bool isFinish = false;
  bool isComp = false;
  bool GameEnd = false;
  float stopTime = 1;
  float stopWait = 5;
  int32_t waypointNoR = 0;
  float timeSpendDelta = 0;

  // The player's lap is complete: (timetrail, wayposi).
  static engine::Event<float, int32_t>& onOnLapComp();

  void swp(engine::GameObject* lane);
  void resume();
  void StarRaceTimer();
  void SpeedVariation(float base);
  void StopTimeBase(float time);
  void UpdateSpeed(float tempspeed) { TempChngeSpped = tempspeed; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  const engine::MessageTable& Messages() const override;

 private:
  void CrossFinish();
  void CompleteLap();
  void StopHorse();
  void SetMap(float value);

  float nextReport_ = -1;  // game time of the next progress report; negative while none is due
};

}  // namespace game
