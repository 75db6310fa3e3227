#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

// The daily reward: once per calendar day of the game server's clock (not the machine's), the
// player is offered kReward coins. The check runs once per scene load: 3 seconds after the first
// frame it asks the server's sdate.php for the date, compares it piece by piece with the date of
// the last reward and shows the popup `dcoins`. Its button (closs) credits the coins by sending
// "AddCash" to the components of this object, where the main menu controller adds them to the
// purse and reports it; only then is the date stored, so a player who leaves before pressing it
// is offered the coins again. Coins are offered and credited only while signed in and connected.
class sdate : public engine::Component {
 public:
  static constexpr int64_t kReward = 2000;
  static constexpr float kDelaySeconds = 3;

  std::string cdate;
  int32_t year = 0, month = 0, day = 0;
  bool bilawaja = false;
  // The popup; its first child's first child carries the message text.
  engine::Ref<engine::GameObject> dcoins;

  // The popup's button.
  void closs();
  // The message shown on the popup.
  static std::string RewardText();
  // Whether a server date gives a reward after the stored one: any piece of it is higher.
  static bool IsRewardDue(int32_t y, int32_t m, int32_t d, int32_t storedY, int32_t storedM, int32_t storedD);
  // Reads the pieces of a clock answer (year at 0-3, month at 5-6, day at 8-9); a piece that is not
  // a number gives 0. False when the answer is shorter than ten characters.
  static bool ParseDate(std::string_view text, int32_t& y, int32_t& m, int32_t& d);

  // The check has run to its end (a reward shown, none due, or the request failed).
  bool checked() const { return checked_; }

  void Update() override;
  const engine::MessageTable& Messages() const override;

 private:
  void AskServerDate();
  void OnAnswer(bool ok, const std::string& text);
  void ShowReward();

  bool checked_ = false;
};

}  // namespace game
