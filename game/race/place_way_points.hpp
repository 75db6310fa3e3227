#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector3.hpp"

namespace game {

// A layout tool: moved along the track, it drops a copy of the marker template every `distance_`
// units, named with four digits ("0000", "0001", ...).
class PlaceWayPoints : public engine::Component {
 public:
  engine::Ref<engine::GameObject> wp_;   // parent of the new markers
  engine::Ref<engine::GameObject> obj_;  // the marker template
  float distance_ = 1;
  engine::Vector3 pre_pos;
  int32_t number_ = 0;

  // One check of the rule; returns the marker dropped, if any.
  engine::GameObject* Step();

  void Update() override { Step(); }
};

}  // namespace game
