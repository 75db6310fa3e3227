/*
 * Edits one line of UTF-8 text with a caret counted in code points. Typing and deleting work on a
 * decoded copy, store it encoded again, then refresh the label and notify listeners; they need
 * focus and an interactable field. Setting the text from code applies the character limit too, but
 * needs no focus. Focus itself is taken and given up through the world's UiSystem.
 */
#include "engine/ui/input_field.hpp"
#include "engine/core/clone_map.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/utf8.hpp"

namespace engine {

namespace {
std::u32string Cut(std::u32string t, int limit) {
  if (limit > 0 && static_cast<int>(t.size()) > limit) t.resize(limit);
  return t;
}
}  // namespace

void InputField::SetTextWithoutNotify(std::string_view t) {
  text_ = utf8::Encode(Cut(utf8::Decode(t), characterLimit));
  // A shorter text could leave the caret past the end, and later edits index the decoded text with
  // it.
  caret_ = std::min(caret_, utf8::Length(text_));
  UpdateLabel();
}

void InputField::SetText(std::string_view t) {
  std::string before = text_;
  SetTextWithoutNotify(t);
  // Compared after cutting, so "abcd" set on a field holding "abc" with a limit of 3 notifies
  // nobody.
  if (text_ != before) onValueChanged.Invoke(text_);
}

std::string InputField::displayText() const {
  if (contentType != ContentType::Password) return text_;
  return std::string(static_cast<size_t>(utf8::Length(text_)), asteriskChar);
}

void InputField::SetCaretPosition(int p) { caret_ = std::clamp(p, 0, utf8::Length(text_)); }

bool InputField::caretVisible() const {
  if (!focused_) return false;
  double t = gameObject().world().frameTime().unscaledTime() - focusTime_;
  // Blinks once a second on unscaled time, shown in the first half: 1.3 s after focusTime_ it is
  // visible, at 1.7 s hidden.
  return std::fmod(t, 1.0) < 0.5;
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  gameObject().world().GetSystem<UiSystem>().Focus(this);
}

void InputField::DeactivateInputField() {
  auto& ui = gameObject().world().GetSystem<UiSystem>();
  // Focus is dropped only if this field holds it; otherwise disabling one field would take it from
  // another.
  if (ui.focusedField() == this) ui.Focus(nullptr);
}

bool InputField::Accepts(char32_t c) const {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never enter a one-line field
  if (contentType == ContentType::IntegerNumber) return (c >= '0' && c <= '9') || c == '-';
  return true;
}

void InputField::InsertText(std::string_view in) {
  if (!focused_ || !IsInteractable()) return;
  std::u32string t = utf8::Decode(text_);
  bool changed = false;
  for (char32_t c : utf8::Decode(in)) {
    if (!Accepts(c)) continue;
    // Input that runs over the limit keeps its leading part: "cde" typed after "ab" with a limit
    // of 4 gives "abcd".
    if (characterLimit > 0 && static_cast<int>(t.size()) >= characterLimit) break;
    // A minus sign is skipped unless the caret is at the start and no minus stands there yet.
    if (contentType == ContentType::IntegerNumber && c == '-' && (caret_ != 0 || (!t.empty() && t[0] == '-'))) continue;
    t.insert(t.begin() + caret_, c);
    ++caret_;
    changed = true;
  }
  if (!changed) return;
  text_ = utf8::Encode(t);
  Changed();
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || caret_ == 0) return;
  std::u32string t = utf8::Decode(text_);
  t.erase(t.begin() + (caret_ - 1));
  --caret_;
  text_ = utf8::Encode(t);
  Changed();
}

void InputField::DeleteForward() {
  if (!focused_ || !IsInteractable()) return;
  std::u32string t = utf8::Decode(text_);
  // At the end there is nothing after the caret, and erasing the end iterator would be undefined.
  if (caret_ >= static_cast<int>(t.size())) return;
  t.erase(t.begin() + caret_);
  text_ = utf8::Encode(t);
  Changed();
}

void InputField::Changed() {
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
  if (textComponent) textComponent->text = displayText();
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnCloned(const CloneMap& map) {
  Selectable::OnCloned(map);
  map.Remap(textComponent);
  map.Remap(placeholder);
}

}  // namespace engine
