/*
 * Pushes the body backwards along its own facing on the first enable and schedules the hide by
 * message name; later enables do nothing.
 */
#include "game/race/ragdoll_force.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

const engine::MessageTable& RagdollForce::Messages() const {
  static const engine::MessageTable table{{"Hide", &RagdollForce::Hide}};
  return table;
}

void RagdollForce::OnEnable() {
  if (pushed_) return;
  pushed_ = true;
  if (auto* body = GetComponent<engine::Rigidbody>()) body->AddForce(-transform().forward() * Push);
  Invoke("Hide", HideAfter);
}

}  // namespace game
