/*
 * Assembles ready-made UI objects: each helper creates a GameObject, gives it a RectTransform and
 * adds the components and children its control needs. CreateRect and CreateStretched are the base
 * for the others except CreateCanvas, which makes an object without a parent. The composite
 * helpers also wire the references between a control and its children.
 */
#include "engine/ui/ui_builder.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

Canvas* UiBuilder::CreateCanvas(const std::string& name, int sortingOrder) {
  GameObject* o = GameObject::Create(name);
  auto* c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  auto* rt = o->AddComponent<RectTransform>();
  // As long as this is a root canvas, RectTransform takes its size and rectangle from the Canvas
  // and these values have no effect on them.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0, 0};
  rt->sizeDelta = {0, 0};
  return c;
}

RectTransform* UiBuilder::CreateRect(Transform& parent, const std::string& name, const Place& place) {
  GameObject* o = GameObject::Create(name, &parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchors(place.anchor);
  rt->pivot = place.pivot;
  rt->sizeDelta = place.size;
  // Comes last because the conversion to a Transform position reads the anchors and the pivot;
  // changing either afterwards would shift the element.
  rt->SetAnchoredPosition(place.position);
  return rt;
}

RectTransform* UiBuilder::CreateStretched(Transform& parent, const std::string& name) {
  GameObject* o = GameObject::Create(name, &parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetStretch();
  return rt;
}

Image* UiBuilder::CreateImage(Transform& parent, const std::string& name, const Place& place, Sprite sprite,
                              Color color) {
  auto* img = CreateRect(parent, name, place)->gameObject().AddComponent<Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  return img;
}

RawImage* UiBuilder::CreateRawImage(Transform& parent, const std::string& name, const Place& place) {
  return CreateRect(parent, name, place)->gameObject().AddComponent<RawImage>();
}

Text* UiBuilder::CreateText(Transform& parent, const std::string& name, const Place& place, const std::string& text,
                            int fontSize, TextAnchor alignment) {
  auto* t = CreateRect(parent, name, place)->gameObject().AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  return t;
}

Button* UiBuilder::CreateButton(Transform& parent, const std::string& name, const Place& place,
                                const std::string& label) {
  Image* img = CreateImage(parent, name, place, Sprite("button"));
  auto* b = img->gameObject().AddComponent<Button>();
  // This is the graphic target() would find by itself; the press and hover tint goes to it and not
  // to the label.
  b->targetGraphic = img;
  // A Text starts with raycastTarget off, so a press on the label goes through to the button's
  // image.
  Text* t = CreateStretched(img->transform(), "Text")->gameObject().AddComponent<Text>();
  t->text = label;
  t->fontSize = 24;
  t->alignment = TextAnchor::MiddleCenter;
  return b;
}

Slider* UiBuilder::CreateSlider(Transform& parent, const std::string& name, const Place& place, float minValue,
                                float maxValue) {
  RectTransform* root = CreateRect(parent, name, place);
  auto* bg = CreateStretched(root->transform(), "Background")->gameObject().AddComponent<Image>();
  bg->color = Color::gray();
  bg->raycastTarget = false;
  // The area gives the fill a parent rectangle of its own: the slider's anchors are fractions of
  // this area, which here covers the whole control.
  RectTransform* fillArea = CreateStretched(root->transform(), "Fill Area");
  RectTransform* fill = CreateStretched(fillArea->transform(), "Fill");
  // With pivot x at 0 the fill's Transform stays on the left edge at every value. Changing the
  // pivot after stretching leaves the Transform at the old centre until the slider places the fill
  // again below.
  fill->pivot = {0, 0.5f};
  fill->gameObject().AddComponent<Image>()->raycastTarget = false;
  RectTransform* handleArea = CreateStretched(root->transform(), "Handle Slide Area");
  RectTransform* handle = CreateStretched(handleArea->transform(), "Handle");
  // The slider puts both x anchors at the value, so this x is the full width, while y 0 keeps the
  // parent's height. With the default place size of 160 by 40 the handle is 40 by 40.
  handle->sizeDelta = {place.size.y, 0};
  auto* handleImage = handle->gameObject().AddComponent<Image>();
  handleImage->sprite = Sprite("knob");
  handleImage->raycastTarget = false;
  // The slider's own rectangle takes the pointer.
  auto* hit = root->gameObject().AddComponent<Image>();
  hit->color = Color::clear();
  auto* s = root->gameObject().AddComponent<Slider>();
  // Needs setting explicitly: otherwise target() would pick the clear Image on the slider's own
  // object and the tint would not reach the knob.
  s->targetGraphic = handleImage;
  s->minValue = minValue;
  s->maxValue = maxValue;
  s->fillRect = fill;
  s->handleRect = handle;
  // Needs the range and both rectangles in place, since it clamps to the range and then moves the
  // fill and handle.
  s->SetValueWithoutNotify(minValue);
  return s;
}

InputField* UiBuilder::CreateInputField(Transform& parent, const std::string& name, const Place& place,
                                        const std::string& placeholder) {
  Image* bg = CreateImage(parent, name, place, Sprite("panel_rounded"));
  auto* f = bg->gameObject().AddComponent<InputField>();
  f->targetGraphic = bg;
  // Neither this text nor the hint takes the pointer, so a press lands on the background image,
  // whose object carries the field.
  Text* text = CreateStretched(bg->transform(), "Text")->gameObject().AddComponent<Text>();
  text->alignment = TextAnchor::MiddleLeft;
  text->fontSize = 24;
  Text* hint = CreateStretched(bg->transform(), "Placeholder")->gameObject().AddComponent<Text>();
  hint->text = placeholder;
  hint->alignment = TextAnchor::MiddleLeft;
  hint->fontSize = 24;
  hint->fontStyle = FontStyle::Italic;
  hint->color = Color{0.5f, 0.5f, 0.5f, 0.8f};
  f->textComponent = text;
  f->placeholder = hint;
  f->SetTextWithoutNotify("");
  return f;
}

}  // namespace engine
