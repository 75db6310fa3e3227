#include "game/screens/form_keys.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/ui_system.hpp"

namespace game {

void FormKeys::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::Tab) && !fields.empty()) {
    auto& ui = engine::World::Current().GetSystem<engine::UiSystem>();
    const int n = static_cast<int>(fields.size());
    int current = -1;
    for (int i = 0; i < n; ++i)
      if (fields[i] && fields[i].get() == ui.focusedField()) current = i;
    const bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // From no field, Tab goes to the first and Shift+Tab to the last.
    int next = current < 0 ? (back ? n - 1 : 0) : (current + (back ? n - 1 : 1)) % n;
    for (int tries = 0; tries < n; ++tries, next = (next + (back ? n - 1 : 1)) % n) {
      if (fields[next] && fields[next]->IsInteractable()) {
        ui.Focus(fields[next].get());
        break;
      }
    }
  }
  // The UI has ended the edit on this Return already, so the field's last text is in place.
  if (Input::GetKeyDown(KeyCode::Return) && submit && submit->IsInteractable()) submit->Press();
}

}  // namespace game
