/*
 * Offers a daily coin reward judged by the server's date. Update schedules one delayed request,
 * OnAnswer parses the reply and compares it with the stored date, and ShowReward opens the popup
 * if a reward is due and the player is online. The parsed year, month and day stay in the
 * component until closs credits the coins and stores them, so closs relies on an earlier
 * successful answer.
 */
#include "game/menus/sdate.hpp"

#include <charconv>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/web/web_requests.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/pref_keys.hpp"
#include "game/menus/horse_shop_manager.hpp"

namespace game {

namespace {

// The whole piece must be a number: "07" gives 7, while "7a" stops before the end and gives 0.
int32_t Piece(std::string_view text) {
  int32_t v = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, v);
  return error == std::errc() && at == end ? v : 0;
}

}  // namespace

const engine::MessageTable& sdate::Messages() const {
  static const engine::MessageTable table{{"AskServerDate", &sdate::AskServerDate}, {"closs", &sdate::closs}};
  return table;
}

std::string sdate::RewardText() { return "You Got " + std::to_string(kReward) + " Coins Reward !"; }

// After a stored 2024-12-31, the date 2025-01-01 is due through its year although month and day
// are lower. The same date again has no higher piece and gives nothing.
bool sdate::IsRewardDue(int32_t y, int32_t m, int32_t d, int32_t storedY, int32_t storedM, int32_t storedD) {
  return y > storedY || m > storedM || d > storedD;
}

bool sdate::ParseDate(std::string_view text, int32_t& y, int32_t& m, int32_t& d) {
  // The length check also keeps the substr offsets below inside the text. "2024-03-07" is read as
  // 2024, 3 and 7.
  if (text.size() < 10) return false;
  y = Piece(text.substr(0, 4));
  m = Piece(text.substr(5, 2));
  d = Piece(text.substr(8, 2));
  return true;
}

void sdate::Update() {
  // The flag lets only the first frame schedule the request; without it every frame would queue
  // another.
  if (bilawaja) return;
  bilawaja = true;
  // Called by name, so the string must match the entry in Messages.
  Invoke("AskServerDate", kDelaySeconds);
}

void sdate::AskServerDate() {
  const std::string& base = BuildSettings::Current().webBaseUrl;
  if (base.empty()) {
    engine::LogWarning("no daily reward: the web scripts' address is not set");
    checked_ = true;
    return;
  }
  engine::World::Current().GetSystem<engine::WebRequests>().Get(
      base + "sdate.php", [this](const engine::WebResponse& r) { OnAnswer(!r.isError, r.text); }, this);
}

void sdate::OnAnswer(bool ok, const std::string& text) {
  // Set before the early returns, so a failed or unreadable answer also counts as a finished
  // check.
  checked_ = true;
  if (!ok) {
    engine::LogWarning("no daily reward: the server clock did not answer");
    return;
  }
  cdate = text.substr(0, 64);
  if (!ParseDate(cdate, year, month, day)) {
    engine::LogWarning("no daily reward: the server clock's answer is not a date");
    return;
  }
  auto& store = engine::World::Current().settings();
  if (!IsRewardDue(year, month, day, store.GetInt(PrefKeys::year), store.GetInt(PrefKeys::month),
                   store.GetInt(PrefKeys::day))) {
    engine::LogInfo("No Reward");
    return;
  }
  // Leaving here stores no date, so the same day can still be offered at a later check.
  if (!HorseShopManager::Online()) {
    engine::LogInfo("the daily reward waits: not signed in to the server");
    return;
  }
  ShowReward();
}

void sdate::ShowReward() {
  engine::GameObject* popup = dcoins.get();
  if (!popup) return;
  popup->SetActive(true);
  engine::Transform& t = popup->transform();
  if (t.childCount() > 0 && t.GetChild(0)->childCount() > 0) {
    if (auto* text = t.GetChild(0)->GetChild(0)->gameObject().GetComponent<engine::Text>()) text->text = RewardText();
  }
  engine::LogInfo("daily reward of " + std::to_string(kReward) + " offered for " + std::to_string(year) + "-" +
                  std::to_string(month) + "-" + std::to_string(day));
}

// The popup closes in either case. The connection is tested again because it may have dropped
// since OnAnswer tested it, while the popup was open.
void sdate::closs() {
  if (auto* popup = dcoins.get()) popup->SetActive(false);
  if (!HorseShopManager::Online()) {
    engine::LogWarning("the daily reward was not credited: not signed in to the server; it is offered again later");
    return;
  }
  // The day counts as rewarded once the coins are in the purse, not when the popup opened.
  gameObject().SendMessage("AddCash", kReward);
  // These are the server's pieces from OnAnswer, not the local clock's, so the next comparison is
  // between two dates of the same clock.
  auto& store = engine::World::Current().settings();
  store.SetInt(PrefKeys::year, year);
  store.SetInt(PrefKeys::month, month);
  store.SetInt(PrefKeys::day, day);
  store.Save();
  engine::LogInfo("daily reward of " + std::to_string(kReward) + " credited");
}

}  // namespace game
