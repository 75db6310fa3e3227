/*
 * Moves an object along a copied path by time, not by adding up steps. Each segment stores its
 * start time, end points and length, and Update places the object by the share of the length
 * covered since then. On arrival the next segment begins; a path that does not loop sets aiwen at
 * its last waypoint.
 */
#include "game/race/waypoint_ai.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

const engine::MessageTable& waypoint_AI::Messages() const {
  static const engine::MessageTable table{
      {"swp", &waypoint_AI::swp}, {"pause", &waypoint_AI::pause}, {"resume", &waypoint_AI::resume}};
  return table;
}

void waypoint_AI::CopyPath(engine::GameObject* path) {
  waypoint_parent = path;
  path_.clear();
  if (!path) return;
  for (const engine::Transform* child : path->transform().children())
    path_.push_back({child->position(), child->rotation()});
}

void waypoint_AI::Awake() {
  CopyPath(waypoint_parent.get());
  if (path_.empty()) return;
  transform().SetPositionAndRotation(path_[0].position, path_[0].rotation);
  // The object already stands on waypoint 0, so it heads for waypoint 1 unless that is missing.
  point = path_.size() > 1 ? 1 : 0;
  from_ = transform().position();
  to_ = path_[point].position;
  length_ = engine::Vector3::Distance(from_, to_);
  // The first segment counts from game time zero, as the path was laid out for the scene's start.
  startTime_ = 0;
}

void waypoint_AI::swp(engine::GameObject* path) {
  CopyPath(path);
  point = 0;
}

void waypoint_AI::BeginSegment(float now) {
  startTime_ = now;
  from_ = transform().position();
  to_ = path_[point].position;
  length_ = engine::Vector3::Distance(from_, to_);
}

void waypoint_AI::Update() {
  if (aiwen || path_.empty()) return;
  const float dt = engine::Time::deltaTime();
  const float now = engine::Time::time();
  engine::Transform& t = transform();
  t.SetRotation(engine::Quaternion::Slerp(t.rotation(), path_[point].rotation, std::clamp(rot_speed * dt, 0.f, 1.f)));
  // At speed 5 on a segment of length 10, one second gives 0.5, the midpoint. A zero length counts
  // as arrived, which avoids dividing by zero.
  const float f = length_ > 0 ? std::clamp((now - startTime_) * speed / length_, 0.f, 1.f) : 1.f;
  t.SetPosition(from_ + (to_ - from_) * f);
  if (engine::Vector3::Distance(t.position(), path_[point].position) >= 0.1f) return;
  if (point >= static_cast<int32_t>(path_.size()) - 1) {
    if (!loop) {
      aiwen = true;
      return;
    }
    point = 0;
  } else {
    ++point;
  }
  BeginSegment(now);
}

}  // namespace game
