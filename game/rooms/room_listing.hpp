#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/rooms/room.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

// One row of a visible room list: the room's name, its entry fee and "members/capacity"; a click
// joins it. The button takes clicks only while this client is outside a room.
class RoomListing : public engine::Component {
 public:
  // Texts of the row. A copy made from a row template finds its own children "RoomNameText",
  // "FeeText" and "PlayerCountText" when it wakes.
  engine::Ref<engine::Text> RoomNameText;
  engine::Ref<engine::Text> FeeText;
  engine::Ref<engine::Text> PlayerCountText;
  game::Room Room;

  void Initialize(const game::Room& room);
  // The entry fee of a room: its name when that is a fee (a positive decimal number), else the
  // lowest tier's (a room created under a name of the player's choosing).
  static std::string Fee(const game::Room& room);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> _button;
};

}  // namespace game
