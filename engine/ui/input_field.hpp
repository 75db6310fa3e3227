#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Text;
class Graphic;

// A one-line text entry. A click focuses it; while focused it takes typed text, Backspace, Delete,
// the arrow keys, Home and End; Return or a click elsewhere ends the edit (onEndEdit). It shows its
// text in textComponent (masked with '*' for passwords) and the placeholder while empty. Lengths
// and the caret count characters (UTF-8 code points), not bytes.
class InputField : public Selectable {
 public:
  enum class ContentType { Standard, Password, IntegerNumber };

  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit
  char asteriskChar = '*';
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  InputField() = default;
  // A copy takes the settings and text, never the focus.
  InputField(const InputField& o)
      : Selectable(o),
        contentType(o.contentType),
        characterLimit(o.characterLimit),
        asteriskChar(o.asteriskChar),
        textComponent(o.textComponent),
        placeholder(o.placeholder),
        onValueChanged(o.onValueChanged),
        onEndEdit(o.onEndEdit),
        text_(o.text_) {}

  const std::string& text() const { return text_; }
  // Sets the text (cut to characterLimit); onValueChanged hears a change.
  void SetText(std::string_view t);
  void SetTextWithoutNotify(std::string_view t);
  // What is shown: the text, or one asteriskChar per character for passwords.
  std::string displayText() const;

  bool isFocused() const { return focused_; }
  // Caret index in characters, 0..length.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int p);
  // Whether the blinking caret is visible now (for the renderer).
  bool caretVisible() const;

  void ActivateInputField();
  void DeactivateInputField();
  // Edits at the caret, as from the keyboard (only while focused and interactable).
  void InsertText(std::string_view utf8);
  void Backspace();
  void DeleteForward();

  void Awake() override { UpdateLabel(); }
  void OnCloned(const CloneMap& map) override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  bool Accepts(char32_t c) const;
  void Changed();
  void UpdateLabel();

  std::string text_;
  int caret_ = 0;
  bool focused_ = false;
  double focusTime_ = 0;
};

}  // namespace engine
