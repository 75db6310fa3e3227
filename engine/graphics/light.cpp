/*
 * Keeps a list of enabled lights for each world, in enabling order and without duplicates. It
 * holds plain pointers, so a light must pass through OnDisable before it is freed.
 */
#include "engine/graphics/light.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {
struct ActiveLights {
  std::vector<Light*> list;
};
}  // namespace

void Light::OnEnable() {
  auto& v = gameObject().world().Static<ActiveLights>().list;
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Light::OnDisable() { std::erase(gameObject().world().Static<ActiveLights>().list, this); }

const std::vector<Light*>& Light::Active() { return World::Current().Static<ActiveLights>().list; }

}  // namespace engine
