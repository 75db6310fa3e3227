/*
 * Hides the object a fixed delay after the first OffObstacle message.
 */
#include "game/race/off_hurdles_obstacle.hpp"

#include "engine/core/game_object.hpp"

namespace game {

const engine::MessageTable& OffHurdlesObstacle::Messages() const {
  static const engine::MessageTable table{{"OffObstacle", &OffHurdlesObstacle::OffObstacle},
                                          {"Hide", &OffHurdlesObstacle::Hide}};
  return table;
}

void OffHurdlesObstacle::OffObstacle() {
  // A repeated knock while Hide is pending must not schedule it again.
  if (!IsInvoking("Hide")) Invoke("Hide", HideAfter);
}

}  // namespace game
