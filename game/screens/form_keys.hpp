#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace game {

// The keyboard of a form: Tab moves to the next field (Shift+Tab to the one before), Return
// presses the form's submit button when it takes clicks.
class FormKeys : public engine::Component {
 public:
  std::vector<engine::Ref<engine::InputField>> fields;
  engine::Ref<engine::Button> submit;

  void Update() override;
};

}  // namespace game
