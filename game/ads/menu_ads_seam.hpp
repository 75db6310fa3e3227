#pragma once

#include <cstdint>

#include "engine/core/event.hpp"

namespace game {

// The main menu's ad request codes (its OnSendAdsCall).
engine::Event<int32_t>* MenuAdsCalls();

}  // namespace game
