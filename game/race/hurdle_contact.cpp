/*
 * Decides by object name whether a hurdle still counts, and turns one that is hit into a falling
 * body. Take uses the hurdle up through its rename, so a caller must keep the returned kind.
 */
#include "game/race/hurdle_contact.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

HurdleContact::Kind HurdleContact::Take(engine::GameObject& other) {
  const std::string& name = other.name();
  Kind kind = name == "dandag" ? Kind::Networked : name == "dando" ? Kind::Plain : Kind::None;
  // Renamed only after the kind is decided, because the comparison reads the object's current
  // name.
  if (kind != Kind::None) other.SetName("dandi");
  return kind;
}

bool HurdleContact::Jumping(const engine::Animator* anim) {
  return anim && anim->GetCurrentAnimatorStateInfo(0).IsName("Jump");
}

void HurdleContact::Knock(engine::GameObject& hurdle, const engine::Vector3& forward) {
  if (auto* capsule = hurdle.GetComponent<engine::CapsuleCollider>()) capsule->isTrigger = false;
  if (auto* body = hurdle.GetComponent<engine::Rigidbody>()) {
    body->SetUseGravity(true);
    body->AddForce(forward * 500.0f);
  }
  hurdle.SendMessage("OffObstacle");
}

}  // namespace game
