#pragma once

namespace game {

class BotPlayer;

// The bot's errands in the main menu before it races: it collects the daily reward when it is
// offered (waiting for the day's check to end), and with a horse to buy it opens the shop, browses
// to that horse, buys it when the purse pays for it, selects it and goes back to the menu.
struct BotShop {
  // Seconds of real time the bot waits in the menu for the daily check before it races anyway.
  static constexpr double kDailyCheckWait = 15;

  // One look at the menu; true while an errand is under way (the bot does nothing else yet).
  static bool Step(BotPlayer& bot);
};

}  // namespace game
