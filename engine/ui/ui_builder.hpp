#pragma once

#include <string>

#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class Button;
class Canvas;
class Image;
class InputField;
class RawImage;
class RectTransform;
class Slider;
class Transform;

// Shortcuts for scene builders: each makes an object with a RectTransform under `parent`, anchored
// at `anchor` of the parent (default its centre), its pivot `position` away from that point, of
// `size` (canvas units, y down).
struct UiBuilder {
  struct Place {
    Vector2 position{0, 0};
    Vector2 size{160, 40};
    Vector2 anchor{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
  };

  static Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0);
  static RectTransform* CreateRect(Transform& parent, const std::string& name, const Place& place);
  // Fills the parent.
  static RectTransform* CreateStretched(Transform& parent, const std::string& name);
  static Image* CreateImage(Transform& parent, const std::string& name, const Place& place, Sprite sprite = {},
                            Color color = Color::white());
  static RawImage* CreateRawImage(Transform& parent, const std::string& name, const Place& place);
  static Text* CreateText(Transform& parent, const std::string& name, const Place& place, const std::string& text,
                          int fontSize = 24, TextAnchor alignment = TextAnchor::MiddleCenter);
  // An Image ("button" sprite) with a Button and a child "Text" label.
  static Button* CreateButton(Transform& parent, const std::string& name, const Place& place, const std::string& label);
  // Background, "Fill Area/Fill" and "Handle Slide Area/Handle" children, as the slider expects.
  static Slider* CreateSlider(Transform& parent, const std::string& name, const Place& place, float minValue = 0,
                              float maxValue = 1);
  // An Image with an InputField, a child "Text" and a child "Placeholder".
  static InputField* CreateInputField(Transform& parent, const std::string& name, const Place& place,
                                      const std::string& placeholder = "");
};

}  // namespace engine
