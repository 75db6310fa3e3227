#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine

namespace game {

class MenuUiController;

namespace menu_home {

inline constexpr engine::Color kButton = engine::Color::FromBytes(240, 190, 60);
inline constexpr engine::Color kButtonText = engine::Color::FromBytes(40, 28, 8);
inline constexpr engine::Color kPanel = engine::Color::FromBytes(12, 40, 22, 235);
inline constexpr engine::Color kLight = engine::Color::FromBytes(240, 230, 200);
inline constexpr engine::Color kDim = engine::Color::FromBytes(0, 0, 0, 170);
inline constexpr engine::Color kNoticePanel = engine::Color::FromBytes(12, 40, 22);

struct Labelled {
  engine::Button* button;
  engine::Text* label;
};

// A button with a centred label (the child "Text") that runs `action` on click while `owner`
// lives, with the menu's click sound when one is set.
Labelled AddButton(const char* name, engine::GameObject* parent, const std::string& label, engine::Vector2 size,
                   engine::Vector2 offset, const engine::Component* owner, std::function<void()> action,
                   engine::Vector2 anchor = {0.5f, 0.5f});

// The source that menu buttons click on (set while the menu scene is built).
void SetClickSound(engine::AudioSource* source);

// The home panel "MainMenuPanel": the player's bar (picture, name, level, rank stars, purse,
// settings fly-out, friends), the three race modes and the other ways on. Returns the panel.
engine::GameObject* BuildHomePanel(engine::GameObject* lobby, MenuUiController* menu);

// The menu's sounds (object "MenuSound", tagged "sound"); built first, so that every button
// built after it clicks.
void BuildMenuSound(MenuUiController* menu);
// The exit prompt and the rating popup, over the home panel.
void BuildExitPrompt(engine::GameObject* lobby, MenuUiController* menu);
void BuildRatingPopup(engine::GameObject* canvas);

}  // namespace menu_home
}  // namespace game
