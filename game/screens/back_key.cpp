#include "game/screens/back_key.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace game {

namespace {

struct Statics {
  std::vector<BackKey*> shown;  // in the order they became active
  uint64_t handledFrame = ~uint64_t{0};
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

}  // namespace

void BackKey::OnEnable() {
  auto& shown = State().shown;
  std::erase(shown, this);
  shown.push_back(this);
}

void BackKey::OnDisable() { std::erase(State().shown, this); }

BackKey* BackKey::Top() {
  auto& shown = State().shown;
  return shown.empty() ? nullptr : shown.back();
}

void BackKey::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || Top() != this) return;
  // The action may show another panel with a back key of its own that updates later this frame.
  Statics& s = State();
  if (s.handledFrame == engine::Time::frameCount()) return;
  s.handledFrame = engine::Time::frameCount();
  onBack.Invoke();
}

}  // namespace game
