#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace game {

// Shows how many characters a field holds against its limit ("7/24") on the text of its own
// object, so a player sees why typing stops.
class FieldLimitHint : public engine::Component {
 public:
  engine::Ref<engine::InputField> field;

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Text> text_;
};

}  // namespace game
