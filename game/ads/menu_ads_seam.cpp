#include "game/ads/menu_ads_seam.hpp"

namespace game {

// The one place that names the main menu's event: the ads component listens to what this returns.
engine::Event<int32_t>* MenuAdsCalls() { return nullptr; }

}  // namespace game
