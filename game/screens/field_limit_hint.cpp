/*
 * Polls the field every frame and mirrors its character count into the text found in Awake.
 */
#include "game/screens/field_limit_hint.hpp"

#include <string>

#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/utf8.hpp"

namespace game {

void FieldLimitHint::Awake() { text_ = GetComponent<engine::Text>(); }

void FieldLimitHint::Update() {
  if (!text_ || !field) return;
  std::string shown;
  // With no positive limit the string stays empty, which blanks the hint.
  if (field->characterLimit > 0)
    shown = std::to_string(engine::utf8::Length(field->text())) + "/" + std::to_string(field->characterLimit);
  if (text_->text != shown) text_->text = shown;
}

}  // namespace game
