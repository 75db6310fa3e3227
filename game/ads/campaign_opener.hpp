#pragma once

#include "engine/core/component.hpp"

namespace game {

// A "More games" control: it asks the promotion panel to show, and when the panel's picture is
// still on its way it asks again once the picture is ready (for a few seconds, then it gives up).
class CampaignOpener : public engine::Component {
 public:
  static constexpr float kWaitSeconds = 8;

  void Open();
  void Update() override;
  bool waiting() const { return waitLeft_ > 0; }

 private:
  float waitLeft_ = 0;
};

}  // namespace game
