#include "game/race/rotate_cam.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

const engine::MessageTable& RotateCam::Messages() const {
  static const engine::MessageTable table{{"SetTarget", &RotateCam::SetTarget}};
  return table;
}

void RotateCam::SetTarget(engine::GameObject* horse) {
  target = horse;
  if (!horse) return;
  // The circling starts behind the horse and above it, looking down on it.
  const engine::Transform& t = horse->transform();
  transform().SetPosition(t.position() + (-t.forward() * 0.9f + engine::Vector3::up() * 0.45f).normalized() * distance);
  transform().LookAt(t.position());
}

void RotateCam::LateUpdate() {
  engine::GameObject* o = target.get();
  if (!o) return;
  engine::Transform* t = &o->transform();
  const engine::Vector3 centre = t->position();
  engine::Vector3 away = transform().position() - centre;
  // A camera that sits on its target has no direction to keep: it backs off along the target's rear.
  if (away.sqrMagnitude() < 1e-8f) away = -t->forward();
  engine::Vector3 offset = away.normalized() * distance;
  offset = engine::Quaternion::AngleAxis(DegreesPerSecond * engine::Time::deltaTime(), engine::Vector3::up()) * offset;
  transform().SetPosition(centre + offset);
  transform().LookAt(centre);
}

}  // namespace game
