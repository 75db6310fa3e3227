/*
 * Turns contact with a trigger tagged "AiHurdle" into a "jump" message on its own object.
 */
#include "game/race/jump_ai.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

namespace game {

void JumpAi::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag("AiHurdle")) gameObject().SendMessage("jump");
}

}  // namespace game
