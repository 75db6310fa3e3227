/*
 * Takes the bot through its main menu errands one look at a time, so no call here blocks. Each
 * Step fetches the world's Errands record, tries the daily reward first and turns to the shop only
 * when the reward needs nothing more. Both helpers read what the screen shows, click at most once
 * and return true while the bot must hold back from racing. What has to outlast a single look is
 * kept in Errands.
 */
#include "game/bot/bot_shop.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/bot/bot_player.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/menus/horse_catalogue.hpp"
#include "game/menus/horse_shop_manager.hpp"
#include "game/menus/sdate.hpp"
#include "game/menus/shop_horse_selection.hpp"
#include "game/scenes/shop_panel.hpp"

namespace game {

namespace {

bool Shown(const char* name) {
  engine::GameObject* o = engine::GameObject::Find(name);
  return o && o->activeInHierarchy();
}

struct Errands {
  uint64_t sceneLoad = 0;  // the menu visit these belong to
  double since = 0;        // real time the visit began
  bool waitLogged = false;
  bool shopOver = false;  // bought and selected, or given up
};

// shopOver outlives the reset on a new scene load, so a purchase that ended or was given up is not
// tried again on the next visit; since and waitLogged start afresh.
Errands& State() {
  engine::World& world = engine::World::Current();
  Errands& e = world.Static<Errands>();
  if (e.sceneLoad != world.scenes().loads()) {
    const bool shopOver = e.shopOver;
    e = Errands{};
    e.shopOver = shopOver;
    e.sceneLoad = world.scenes().loads();
    e.since = world.frameTime().unscaledTime();
  }
  return e;
}

// The daily reward: collected when offered; while the day's check runs the bot waits a while.
bool DailyReward(BotPlayer& bot, Errands& e) {
  if (Shown("dcoins")) {
    if (bot.Shot("DailyReward")) return true;  // the picture is of the offer
    bot.Click("ClossButton", "it collects the daily reward");
    return true;
  }
  const sdate* check = engine::FindObjectOfType<sdate>();
  if (!check || check->checked()) return false;
  // With the visit begun at 100 s the bot still waits at 115 s and goes on just after, so a check
  // that does not end cannot hold it for good.
  if (engine::World::Current().frameTime().unscaledTime() - e.since > BotShop::kDailyCheckWait) return false;
  if (!e.waitLogged) engine::LogInfo("bot: waits for the daily reward check");
  e.waitLogged = true;
  return true;
}

// Only sets the flag; the next Shop call sees it and closes the panel.
void GiveUp(Errands& e, const std::string& why) {
  engine::LogError("bot: does not buy the horse: " + why);
  e.shopOver = true;
}

bool Shop(BotPlayer& bot, Errands& e) {
  const int32_t horse = bot.settings().buyHorse;
  const bool open = Shown("ShopPanel");
  // Returning open keeps the bot here until the panel has gone; only then does the errand report
  // false.
  if (!net::HorseCatalogue::ForSale(horse) || e.shopOver) {
    if (open) bot.Click("ShopBackButton", "its errands in the shop are over");
    return open;
  }
  Preferences& p = Preferences::Instance();
  // Owning the horse is not enough, it must be selected too. The test comes before the shop is
  // opened, so a horse already owned and selected needs no trip there.
  if (p.ItemSelected() == horse && p.BuyItem(horse) == 1) {
    engine::LogInfo("bot: rides horse " + std::to_string(horse));
    e.shopOver = true;
    if (open) bot.Click("ShopBackButton", "the horse is bought and selected");
    return open;
  }
  if (!open) {
    if (Shown("ShopButton")) {
      bot.Click("ShopButton", "it buys a horse first");
    } else if (Shown("MainMenuPanel") || Shown("MenuObj")) {
      engine::LogInfo("bot: opens the shop (the menu has no Shop button)");
      ShowShop();
    }
    return true;
  }
  if (bot.Shot("Shop")) return true;
  if (Shown("CashErrObj")) {
    bot.Click("CashErrOk", "the notice is read");
    GiveUp(e, "the purse does not pay for it");
    return true;
  }
  // While a purchase is pending the step ends here, so BuyButton is not clicked a second time.
  if (HorseShopManager::BuyPending()) return true;
  const auto* shop = engine::FindObjectOfType<ShopHorseSelection>();
  if (!shop) return true;
  // ItemOn is read afresh at each step: from 2 towards horse 5 it clicks NextButton until ItemOn
  // reads 5. The comma makes the step count as used whatever Click returns.
  if (shop->ItemOn < horse) return bot.Click("NextButton", "it browses to the horse"), true;
  if (shop->ItemOn > horse) return bot.Click("PrevButton", "it browses to the horse"), true;
  if (Shown("BuyButton")) {
    if (GameManager::Instance().Mycash < HorseCatalogue::Price(horse)) {
      GiveUp(e, "the purse of " + std::to_string(GameManager::Instance().Mycash) + " is below the price of " +
                    std::to_string(HorseCatalogue::Price(horse)));
      return true;
    }
    if (!HorseShopManager::Online()) {
      GiveUp(e, "it is not signed in to the server");
      return true;
    }
    bot.Click("BuyButton", ("it buys horse " + std::to_string(horse)).c_str());
    return true;
  }
  // The errand does not end here: a later step finds the horse bought and selected and closes the
  // shop.
  if (Shown("SelectButton")) bot.Click("SelectButton", ("it rides horse " + std::to_string(horse)).c_str());
  return true;
}

}  // namespace

bool BotShop::Step(BotPlayer& bot) {
  Errands& e = State();
  if (DailyReward(bot, e)) return true;
  return Shop(bot, e);
}

}  // namespace game
