#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/player.hpp"

namespace engine {
class Text;
}

namespace game {

// One row of the roster: the member's name, followed by " (Host)" for the host.
class PlayerListing : public engine::Component {
 public:
  // The label; a copy made from a row template takes the text of its own child "PlayerName".
  engine::Ref<engine::Text> _playerName;
  std::shared_ptr<game::Player> Player;

  void Initialize(const std::shared_ptr<game::Player>& player);
  // The label of a member as the row shows it.
  static std::string Label(const game::Player& player);

  void Awake() override;
};

}  // namespace game
