#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vector2.hpp"

namespace engine {

class GameObject;
class World;

// Clicks and types into the UI of a world the way a player would (the bot plays through it, tests
// drive screens with it): the centre of the element is hit-tested like a real pointer press, so a
// button covered by another element, inactive or not interactable does not react.
class UiDriver {
 public:
  explicit UiDriver(World& world) : world_(world) {}

  enum class Outcome {
    Clicked,          // the press and release reached the element's control
    NotFound,         // no active object with that name or path
    NotInteractable,  // its control is not interactable
    Covered,          // something else is on top at its centre
    NoControl         // neither it nor a parent is a control
  };

  // `nameOrPath`: an object name ("LoginButton") or a path from a root object ("Canvas/Panel/OK").
  Outcome ClickOutcome(std::string_view nameOrPath);
  bool Click(std::string_view nameOrPath) { return ClickOutcome(nameOrPath) == Outcome::Clicked; }
  // Clicks the field (to focus it) and types the text, then ends the edit.
  bool Type(std::string_view nameOrPath, std::string_view text);
  // A press and release at a screen point.
  void ClickAtScreen(Vector2 screen);
  // The centre of an element in screen pixels.
  std::optional<Vector2> ScreenCenterOf(std::string_view nameOrPath);

  static GameObject* FindObject(World& world, std::string_view nameOrPath);

 private:
  World& world_;
};

}  // namespace engine
