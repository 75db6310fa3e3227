#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace game {

// A horse's progress for the live ranking: the last position marker it passed and when, and the
// position the ranking gave it.
class PosiPointInfo : public engine::Component {
 public:
  static constexpr int32_t FinishPoints = 475;  // the value of a completed lap

  int32_t points_ = 0;
  float timeStamp_ = 0;
  int32_t position_ = 0;
  bool isFinish = false;

  void SetPoints(int32_t pts);
  void CompRoundPosi();
  void SetPosition(int32_t pos) { position_ = pos; }

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
