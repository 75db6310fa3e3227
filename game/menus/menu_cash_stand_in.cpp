/*
 * Answers two messages about the purse, changing it and reporting the new total to the server.
 * AddCash ends in UpdateCashMenu, so added coins are reported at once.
 */
#include "game/menus/menu_cash_stand_in.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/menus/horse_shop_manager.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

const engine::MessageTable& MenuCashStandIn::Messages() const {
  static const engine::MessageTable table{{"AddCash", &MenuCashStandIn::AddCash},
                                          {"UpdateCashMenu", &MenuCashStandIn::UpdateCashMenu}};
  return table;
}

void MenuCashStandIn::AddCash(int64_t cash) {
  if (!HorseShopManager::Online()) {
    engine::LogWarning(std::to_string(cash) + " coins were not added: not signed in to the server");
    return;
  }
  // The amount is added to the total, so a negative one would take coins away.
  GameManager::Instance().Mycash += cash;
  UpdateCashMenu();
}

void MenuCashStandIn::UpdateCashMenu() {
  // Repeats the check because this method can also be reached by its own message, without AddCash.
  if (!HorseShopManager::Online()) return;
  RoomManager::UpdateMyCash(GameManager::Instance().Mycash,
                            engine::World::Current().settings().GetString(PrefKeys::username));
}

}  // namespace game
