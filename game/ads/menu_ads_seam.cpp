#include "game/ads/menu_ads_seam.hpp"

#include "game/menus/menu_ui_controller.hpp"

namespace game {

// The one place that names the main menu's event: the ads component listens to what this returns.
engine::Event<int32_t>* MenuAdsCalls() { return &MenuUiController::OnSendAdsCall(); }

}  // namespace game
