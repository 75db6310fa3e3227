#pragma once

#include "engine/core/component.hpp"

namespace game {

// The fallen rider's body: thrown backwards once when it appears, hidden 4 s later.
class RagdollForce : public engine::Component {
 public:
  static constexpr float Push = 1500;
  static constexpr float HideAfter = 4;

  void OnEnable() override;
  void Hide() { gameObject().SetActive(false); }

  const engine::MessageTable& Messages() const override;

 private:
  bool pushed_ = false;
};

}  // namespace game
