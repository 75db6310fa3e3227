/*
 * Ties a roster row to its member and writes the label into the text found by Awake.
 */
#include "game/rooms/player_listing.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"

namespace game {

void PlayerListing::Awake() {
  if (engine::Transform* t = transform().Find("PlayerName"))
    if (auto* text = t->gameObject().GetComponent<engine::Text>()) _playerName = text;
}

std::string PlayerListing::Label(const game::Player& player) {
  return player.IsHost ? player.Name + " (Host)" : player.Name;
}

// The member is stored even when there is no label; calling this again refreshes the text after
// IsHost changes.
void PlayerListing::Initialize(const std::shared_ptr<game::Player>& player) {
  Player = player;
  if (_playerName && Player) _playerName->text = Label(*Player);
}

}  // namespace game
