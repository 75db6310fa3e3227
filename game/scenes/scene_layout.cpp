/*
 * Small builders for UI elements: Placed and Stretched create a child object with its rectangle,
 * and the Add functions put a text or a sliced image on an object that already exists. A button,
 * for instance, is a placed object with a face and a stretched label below it.
 */
#include "game/scenes/scene_layout.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace game::layout {

using engine::GameObject;

GameObject* Placed(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 offset,
                   engine::Vector2 anchor) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  auto* rect = o->AddComponent<engine::RectTransform>();
  rect->SetAnchors(anchor);
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(offset);
  return o;
}

GameObject* Stretched(const char* name, GameObject* parent, engine::Vector2 inset) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  o->AddComponent<engine::RectTransform>()->SetStretch(inset, inset);
  return o;
}

engine::Text* AddText(GameObject* o, const std::string& text, int size, engine::Color color,
                      engine::TextAnchor alignment, engine::FontStyle style) {
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  t->fontStyle = style;
  return t;
}

// With catchesPointer false the panel is only drawn, and the pointer passes to what lies behind
// it.
engine::Image* AddPanel(GameObject* o, engine::Color color, bool catchesPointer) {
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = "panel_rounded";
  image->type = engine::Image::Type::Sliced;
  image->color = color;
  image->raycastTarget = catchesPointer;
  return image;
}

engine::Image* AddButtonFace(GameObject* o, engine::Color color) {
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = "button";
  image->type = engine::Image::Type::Sliced;
  image->color = color;
  return image;
}

// The grey tint scales the face's colour: keep 0.78 turns (240, 190, 60) into about (187, 148,
// 47). Alpha stays 1, so nothing shows through.
void DimWhenDisabled(engine::Selectable* control, float keep) {
  control->colors.disabledColor = engine::Color(keep, keep, keep, 1);
}

}  // namespace game::layout
