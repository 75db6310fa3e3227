/*
 * Turns a type number into a coat, silks and a base speed. The constructor fills both material
 * lists from the type table, and AssignSkin, called directly or by message, picks from them and
 * passes the speed on.
 */
#include "game/menus/horse_skin_selection.hpp"

#include <string>

#include "engine/core/clone_map.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "game/menus/horse_types.hpp"

namespace game {

HorseSkinSelection::HorseSkinSelection() {
  for (int32_t t = 0; t < HorseTypes::Count; ++t) {
    horsematerial.push_back({HorseTypes::SchemeOf(t).horse, true});
    jokeymaterial.push_back({HorseTypes::SchemeOf(t).jockey, true});
  }
}

const engine::MessageTable& HorseSkinSelection::Messages() const {
  static const engine::MessageTable table{{"AssignSkin", &HorseSkinSelection::AssignSkin}};
  return table;
}

void HorseSkinSelection::OnCloned(const engine::CloneMap& map) {
  map.Remap(horsemesh);
  map.Remap(jokeymesh);
}

void HorseSkinSelection::AssignSkin(int32_t type) {
  if (!HorseTypes::Known(type)) {
    engine::LogWarning("horse type " + std::to_string(type) + " is not in the catalogue; the horse runs as type 0");
    type = 0;
  }
  const size_t t = static_cast<size_t>(type);
  // Both lists are checked before either mesh is touched, because a scene may set shorter ones;
  // horse and jockey never end up dressed for different types.
  if (t >= horsematerial.size() || t >= jokeymaterial.size()) {
    engine::LogError("the horse model has no material for type " + std::to_string(type) +
                     "; its look and speed stay as they were");
    return;
  }
  if (auto* mesh = horsemesh.get()) mesh->material = horsematerial[t];
  if (auto* mesh = jokeymesh.get()) mesh->material = jokeymaterial[t];
  // Uses the bounded type, so speed and look agree: type 42 gives the type 0 materials and 10.0.
  gameObject().SendMessage("SpeedVariation", HorseTypes::SpeedVariation(type));
}

}  // namespace game
