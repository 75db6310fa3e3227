#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace game {

// What the main menu controller does with the purse until the controller itself is in the menu:
// "AddCash" adds coins to the purse, "UpdateCashMenu" reports the purse to the server with the
// stored user name. Coins are earned only while signed in and connected; otherwise nothing changes.
class MenuCashStandIn : public engine::Component {
 public:
  void AddCash(int64_t cash);
  void UpdateCashMenu();

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
