#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/race/lane_motion.hpp"

namespace engine {
class Animator;
class Slider;
}  // namespace engine

namespace game {

// Moves every horse that is not the player's own: computer riders, which run their base speed to
// the end, and the copies of other players' horses, which follow the relayed speed changes and the
// owner's progress reports. Completes the lap once and then runs the stop sequence.
class WayPointAi : public engine::Component, public LaneMotion {
 public:
  static constexpr float MapEnd = 443;
  // The change of a copy's target while it is too far behind or ahead of its owner's report.
  static constexpr float CatchUp = 5;
  static constexpr float HoldBack = -4;

  engine::Ref<engine::GameObject> waypoint_parent;
  bool loop = false;
  bool aiwen = true;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Slider> MapPosi;
  float TempCurrentSpeed = 10;  // the last target set from outside; a correction returns to it
  bool isChangeSpeedNow = false;
  int32_t TempWaypoint = 0;
  std::string name_;
  bool isStartRound = false;
  float TimeSpend = 0;
  bool isLeave = false;
  bool isFinish = false;
  bool isComp = false;
  int32_t waypointNoR = 0;
  float timeSpendDelta = 0;

  // A computer rider completed its lap (raised on the host only): name, race time, time-trial
  // reading, finish code or waypoint.
  static engine::Event<const std::string&, float, float, int32_t>& AiLapComp();

  void swp(engine::GameObject* lane);
  void resume();
  void StarRaceTimer() { isStartRound = true; }
  void SpeedVariation(float base);
  void AssignAiName(std::string name) { name_ = std::move(name); }
  void StopTimeBase(float time);
  void CheckMyWaypoint(int32_t wayNo);
  void UpdateSpeed(float tempspeed);

  // The offset of the correction in force (0 without one).
  float correctionOffset() const { return isChangeSpeedNow ? offset_ : 0; }
  // The distance the correction in force is still to make up (0 without one): the reported gap,
  // less what the copy gained on its uncorrected speed and what its speed difference will still
  // gain while it eases back.
  float correctionToGo() const;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  const engine::MessageTable& Messages() const override;

 private:
  void EndCorrection();
  void CrossFinish();
  void CompleteLap();
  void SetTarget(float target);
  void SetMap(float value);
  void StopStep();

  float offset_ = 0;
  float gap_ = 0;     // the reported gap in lane units: > 0 behind the owner, < 0 ahead
  float gained_ = 0;  // lane units gained on the uncorrected speed since the correction began
  // The speed the copy would run without any correction: the same easing towards TempCurrentSpeed,
  // which is what the owner's horse does with the same relayed changes.
  float ownSpeed_ = 10;
  float ownCarry_ = 0;
  int stopStep_ = -1;   // the next step of the stop after the lap; negative: none under way
  double stopDue_ = 0;  // game time of that step
};

}  // namespace game
