#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace game {

class ControllerLogic;
class UiController;

// Settles the money at the start of an online race: the pot of five entry fees, the fee taken from
// the purse, and the new purse reported to the server.
class RaceInfo : public engine::Component {
 public:
  engine::Ref<ControllerLogic> logicScript;
  engine::Ref<UiController> Ui_script;

  void CashForRound();
  void MyCash(int64_t takecash);
  // Refreshes the HUD's pot and reports the purse with the stored user name.
  void UpdateCash();

  void Start() override;
};

}  // namespace game
