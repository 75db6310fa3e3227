#pragma once

#include "engine/core/component.hpp"

namespace game {

// A hurdle that a horse knocked over disappears a little later.
class OffHurdlesObstacle : public engine::Component {
 public:
  static constexpr float HideAfter = 4;

  void OffObstacle();
  void Hide() { gameObject().SetActive(false); }

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
