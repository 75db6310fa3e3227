#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// How a horse follows its lane, shared by the player's follower and the other horses' follower:
// the lane's waypoints, the current segment, the speed easing towards a target, the turn towards
// the track ahead and the step to the next waypoint. The lane is copied once when it is taken, so
// the per-frame path only reads this copy and allocates nothing.
class LaneMotion {
 public:
  enum class Advance { None, Next, Looped, End };

  // Positions of the lane's waypoints, in lane order (taken once; the lane's markers do not move).
  std::vector<engine::Vector3> waypoint_transform;
  int32_t point = 0;          // the waypoint the horse is heading for
  float speed = 10;           // units per second
  float TempChngeSpped = 10;  // the target the speed eases towards
  engine::Vector3 current_pt;
  engine::Vector3 next_pt;
  float journeyLength = 0;
  float startTime = 0;
  int32_t TempRotationPoint = 0;

  // The easing weight of one 1/60 s sub-step (smooth-step of the sub-step's length).
  static float EaseWeight();
  // How long a speed difference lasts: two speeds easing towards one target close their difference
  // as an exponential of this time constant, so a difference d still gains d x EaseTime units.
  static float EaseTime();
  // One easing of `value` towards `target` over `frameTime`, in 1/60 s sub-steps; `carry` keeps
  // the part of a sub-step left over.
  static void EaseTowards(float& value, float target, float& carry, float frameTime);
  // The lowest speed the easing leaves while the speed differs from its target.
  static constexpr float MinEasedSpeed = 7;

  bool HasLane() const { return !waypoint_transform.empty(); }
  int32_t WaypointCount() const { return static_cast<int32_t>(waypoint_transform.size()); }

  // Copies the lane's children and prepares the segment from the horse towards waypoint 1,
  // `firstDrop` below it.
  void TakeLane(const engine::GameObject& lane, const engine::Transform& horse, float firstDrop);
  void BeginSegment(const engine::Transform& horse, float drop, float now);
  // Eases the speed towards the target in fixed 1/60 s sub-steps, so a speed change plays out the
  // same at any frame rate.
  void Ease(float frameTime) { EaseTowards(speed, TempChngeSpped, easeCarry_, frameTime); }
  // The mean distance between neighbouring waypoints of the lane.
  float spacing() const { return spacing_; }
  void Turn(engine::Transform& horse, float frameTime);
  // The whole time since the segment began at the current speed: a speed change moves the horse at
  // once to the point of the segment that the new speed would have reached.
  void Move(engine::Transform& horse, float now);
  // Steps on when the horse is within one unit of the waypoint it heads for.
  Advance AdvanceIfClose(const engine::Transform& horse, float drop, float now, bool loop);

 private:
  float easeCarry_ = 0;  // frame time not yet eased
  float spacing_ = 0;
};

}  // namespace game
