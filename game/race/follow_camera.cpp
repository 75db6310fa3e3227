/*
 * Places the race camera behind and above its target once per frame, after setTar has named that
 * target. The new position is worked out from the target's pose and the camera's own last pose, so
 * the camera trails smoothly instead of being rigidly attached. A new target skips the smoothing
 * for one frame.
 */
#include "game/race/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

const engine::MessageTable& FollowCamera::Messages() const {
  static const engine::MessageTable table{{"setTar", &FollowCamera::setTar}};
  return table;
}

void FollowCamera::setTar(engine::GameObject* object) {
  target = object;
  snap_ = true;
}

// Example: 350 to 10 gives a delta of -340, which becomes +20, so t = 0.5 returns 360. The result
// is not wrapped back into 0 to 360.
float FollowCamera::LerpAngle(float from, float to, float t) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return from + delta * std::clamp(t, 0.0f, 1.0f);
}

void FollowCamera::LateUpdate() {
  engine::GameObject* o = target.get();
  if (!o) return;
  engine::Transform* t = &o->transform();
  // The huge step drives both easing fractions to their clamp of 1, so the camera lands at its
  // goal in this one frame.
  const float dt = snap_ ? 1e6f : engine::Time::deltaTime();
  snap_ = false;
  const float wantedYaw = t->eulerAngles().y;
  const float wantedHeight = t->position().y + height;
  const float yaw = LerpAngle(transform().eulerAngles().y, wantedYaw, rotationDamping * dt);
  const float y = transform().position().y;
  const float h = y + (wantedHeight - y) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
  engine::Vector3 at = t->position() - engine::Quaternion::Euler(0, yaw, 0) * engine::Vector3::forward() * distance;
  at.y = h;
  transform().SetPosition(at);
  transform().LookAt(t->position());
}

}  // namespace game
