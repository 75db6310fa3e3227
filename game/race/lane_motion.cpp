/*
 * Moves a horse along a copied list of waypoints, one straight segment at a time. TakeLane fills
 * the list and sets up the first segment; after that Ease changes the speed, Move places the horse
 * by elapsed time, Turn swings its heading and AdvanceIfClose opens the next segment. These share
 * point, current_pt, next_pt and startTime, which have to change together.
 */
#include "game/race/lane_motion.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

namespace {
constexpr float kSubStep = 1.0f / 60.0f;
// A long stall eases at most this much at once, so one slow frame cannot spin the loop.
constexpr float kMaxCarry = 1.0f;

float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
}  // namespace

float LaneMotion::EaseWeight() { return SmoothStep(kSubStep); }

// With 1/60 s sub-steps the weight is about 0.00082, which makes the time constant about 20 s.
float LaneMotion::EaseTime() { return kSubStep / EaseWeight(); }

// startTime is not set here, so the follower has to set it when the horse starts to run, before
// Move uses it.
void LaneMotion::TakeLane(const engine::GameObject& lane, const engine::Transform& horse, float firstDrop) {
  point = 0;
  const auto& children = lane.transform().children();
  waypoint_transform.clear();
  waypoint_transform.reserve(children.size());
  for (const engine::Transform* child : children) waypoint_transform.push_back(child->position());
  point = 1;
  easeCarry_ = 0;
  current_pt = horse.position();
  if (WaypointCount() > 1) {
    next_pt = waypoint_transform[1] - engine::Vector3{0, firstDrop, 0};
  } else {
    // A lane of one waypoint (or none) has nowhere to go: the horse stays where it is.
    next_pt = current_pt;
    point = 0;
  }
  journeyLength = engine::Vector3::Distance(current_pt, next_pt);
  float length = 0;
  for (size_t i = 1; i < waypoint_transform.size(); ++i)
    length += engine::Vector3::Distance(waypoint_transform[i - 1], waypoint_transform[i]);
  // The mean is over the gaps, not the points: five waypoints have four gaps.
  spacing_ = waypoint_transform.size() > 1 ? length / static_cast<float>(waypoint_transform.size() - 1) : 0;
}

// The segment starts at the horse's real position rather than at the waypoint just reached, so
// there is no jump between segments. The lane must have at least one waypoint.
void LaneMotion::BeginSegment(const engine::Transform& horse, float drop, float now) {
  startTime = now;
  current_pt = horse.position();
  next_pt = waypoint_transform[point] - engine::Vector3{0, drop, 0};
  journeyLength = engine::Vector3::Distance(current_pt, next_pt);
}

// A frame of 0.04 s runs two sub-steps and carries about 0.0067 s over. One sub-step from 10
// towards 20 gives about 10.008. A target below MinEasedSpeed is not reached: the value settles at
// 7.
void LaneMotion::EaseTowards(float& value, float target, float& carry, float frameTime) {
  carry = std::min(carry + frameTime, kMaxCarry);
  const float w = EaseWeight();
  // The tolerance keeps float rounding of a 1/60 s frame from skipping a sub-step.
  while (carry >= kSubStep * 0.999f) {
    carry -= kSubStep;
    if (value == target) continue;
    value = target * w + value * (1 - w);
    if (value < MinEasedSpeed) value = MinEasedSpeed;
  }
  // The tolerance above can take a hair more than was carried, and that debt is dropped.
  if (carry < 0) carry = 0;
}

// Aims two waypoints ahead to round off corners, and keeps the heading when no such waypoint
// exists. The aim point is levelled to the horse's height so that slopes do not tilt it.
void LaneMotion::Turn(engine::Transform& horse, float frameTime) {
  TempRotationPoint = point + 2;
  if (TempRotationPoint >= WaypointCount()) return;
  const engine::Vector3 here = horse.position();
  engine::Vector3 ahead = waypoint_transform[TempRotationPoint];
  ahead.y = here.y;
  const engine::Vector3 look = ahead - here;
  if (look.sqrMagnitude() < 1e-8f) return;
  const engine::Quaternion wanted = engine::Quaternion::LookRotation(look);
  horse.SetRotation(
      engine::Quaternion::Slerp(horse.rotation(), wanted, std::clamp(speed * 0.5f * frameTime, 0.f, 1.f)));
}

void LaneMotion::Move(engine::Transform& horse, float now) {
  // A segment of no length counts as finished, which also avoids dividing by zero.
  float f = journeyLength > 0 ? (now - startTime) * speed / journeyLength : 1.0f;
  f = std::clamp(f, 0.0f, 1.0f);
  horse.SetPosition(current_pt + (next_pt - current_pt) * f);
}

LaneMotion::Advance LaneMotion::AdvanceIfClose(const engine::Transform& horse, float drop, float now, bool loop) {
  // The distance is to the waypoint itself, while the segment ends `drop` below it, so `drop` has
  // to stay under one unit for the horse to be sure of stepping on.
  if (engine::Vector3::Distance(horse.position(), waypoint_transform[point]) >= 1) return Advance::None;
  if (point < WaypointCount() - 1) {
    ++point;
    BeginSegment(horse, drop, now);
    return Advance::Next;
  }
  if (loop) {
    point = 0;
    BeginSegment(horse, drop, now);
    return Advance::Looped;
  }
  // The state is left unchanged, so End comes back on each further call while the horse stays
  // there.
  return Advance::End;
}

}  // namespace game
