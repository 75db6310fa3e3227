#include "game/race/posi_point_info.hpp"

#include "engine/core/time.hpp"

namespace game {

const engine::MessageTable& PosiPointInfo::Messages() const {
  static const engine::MessageTable table{{"SetPoints", &PosiPointInfo::SetPoints},
                                          {"CompRoundPosi", &PosiPointInfo::CompRoundPosi}};
  return table;
}

void PosiPointInfo::SetPoints(int32_t pts) {
  if (isFinish) return;
  points_ = pts;
  timeStamp_ = engine::Time::time();
}

void PosiPointInfo::CompRoundPosi() {
  // The time stamp stays that of the last marker passed.
  points_ = FinishPoints;
  isFinish = true;
}

}  // namespace game
