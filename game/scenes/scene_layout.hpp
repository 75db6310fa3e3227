#pragma once

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/ui/text.hpp"

namespace engine {
class Image;
class Selectable;
}  // namespace engine

namespace game::layout {

// A UI element of `size` whose centre sits `offset` from the point `anchor` of its parent (the
// parent's centre by default).
engine::GameObject* Placed(const char* name, engine::GameObject* parent, engine::Vector2 size, engine::Vector2 offset,
                           engine::Vector2 anchor = {0.5f, 0.5f});

// A UI element that fills its parent less `inset` on every side.
engine::GameObject* Stretched(const char* name, engine::GameObject* parent, engine::Vector2 inset = {});

engine::Text* AddText(engine::GameObject* o, const std::string& text, int size,
                      engine::Color color = engine::Color::white(),
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                      engine::FontStyle style = engine::FontStyle::Normal);

// A rounded panel behind a group of elements; it catches the pointer unless told otherwise.
engine::Image* AddPanel(engine::GameObject* o, engine::Color color, bool catchesPointer = true);

// The sliced button face.
engine::Image* AddButtonFace(engine::GameObject* o, engine::Color color);

// How much of a button face's colour is left while it takes no clicks: dimmed but opaque, so its
// label stays readable. Light labels want a darker face, dark labels a lighter one.
inline constexpr float kDimForLightLabel = 0.6f;
inline constexpr float kDimForDarkLabel = 0.78f;
void DimWhenDisabled(engine::Selectable* control, float keep);

}  // namespace game::layout
