/*
 * Drops a marker copy whenever the object is more than distance_ away from pre_pos, the spot of
 * the last drop.
 */
#include "game/race/place_way_points.hpp"

#include <cstdio>

#include "engine/core/object_api.hpp"

namespace game {

engine::GameObject* PlaceWayPoints::Step() {
  engine::GameObject* marker = obj_.get();
  if (!marker) return nullptr;
  const engine::Vector3 here = transform().position();
  // At exactly distance_ nothing drops yet; a jump across several spacings yields one marker, not
  // several.
  if (engine::Vector3::Distance(here, pre_pos) <= distance_) return nullptr;
  engine::GameObject* copy =
      engine::Instantiate(*marker, here, transform().rotation(), wp_ ? &wp_->transform() : nullptr);
  char name[16];
  std::snprintf(name, sizeof name, "%04d", static_cast<int>(number_));
  copy->SetName(name);
  copy->SetActive(true);
  ++number_;
  pre_pos = here;
  return copy;
}

}  // namespace game
