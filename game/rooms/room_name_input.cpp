/*
 * Keeps the typed room name in the settings store. Start loads it into the field and into
 * CustomRoomName, which RoomMenu::Create reads, and each edit is saved at once.
 */
#include "game/rooms/room_name_input.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/input_field.hpp"
#include "game/core/pref_keys.hpp"

namespace game {

void RoomNameInput::Start() {
  _inputField = GetComponent<engine::InputField>();
  auto& store = engine::World::Current().settings();
  // Without a stored name the field stays untouched.
  if (!store.HasKey(PrefKeys::RoomName)) return;
  CustomRoomName = store.GetString(PrefKeys::RoomName);
  if (_inputField) _inputField->SetTextWithoutNotify(CustomRoomName);
}

void RoomNameInput::SetCustomRoomName(const std::string& value) {
  CustomRoomName = value;
  auto& store = engine::World::Current().settings();
  store.SetString(PrefKeys::RoomName, value);
  store.Save();
}

}  // namespace game
