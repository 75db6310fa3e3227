#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class InputField;
}

namespace game {

// The room-name field of the room form. The name the player types is kept under the stored key
// "RoomName" and shown again the next time.
class RoomNameInput : public engine::Component {
 public:
  std::string CustomRoomName;

  // Called by the text field whenever the player edits it.
  void SetCustomRoomName(const std::string& value);

  void Start() override;

 private:
  engine::Ref<engine::InputField> _inputField;
};

}  // namespace game
