/*
 * Turns a marker's object name into a number once in Awake and sends it as a SetPoints message to
 * a tagged horse that enters the trigger.
 */
#include "game/race/trigger_hit.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/log.hpp"

namespace game {

std::optional<int32_t> TriggerHit::NumberOf(const std::string& name) {
  int32_t n = 0;
  const char* end = name.data() + name.size();
  auto [p, ec] = std::from_chars(name.data(), end, n);
  // The whole name has to parse: "0012" gives 12, while "12a", "-3", an empty name or a value
  // beyond 32 signed bits give none.
  if (name.empty() || ec != std::errc() || p != end || n < 0) return std::nullopt;
  return n;
}

void TriggerHit::Awake() {
  // Parsed once: the markers are passed thousands of times in a race and never renamed.
  number_ = NumberOf(gameObject().name());
  if (!number_) engine::LogError("position marker \"" + gameObject().name() + "\" has no number; it counts nothing");
}

void TriggerHit::OnTriggerEnter(engine::Collider& other) {
  if (!number_) return;
  engine::GameObject& horse = other.gameObject();
  if (horse.CompareTag("AiHorse") || horse.CompareTag("OtherHorse") || horse.CompareTag("myPlayer"))
    horse.SendMessage("SetPoints", *number_);
}

}  // namespace game
