/*
 * Keeps this machine's horse flags and purse in step with the server's replies. GetMyHorses and
 * BuyHorse send requests; the replies come back through OnDataHandler, which changes Preferences
 * and GameManager first and raises the matching event afterwards. The pending flag, the events and
 * the message handler sit in per-world statics shared by the instances, which join the handler in
 * Awake and leave it in OnDestroy.
 */
#include "game/menus/horse_shop_manager.hpp"

#include <set>
#include <string>

#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/core/send_request.hpp"
#include "game/core/server_client.hpp"
#include "game/core/shared_message_handler.hpp"
#include "game/login/login_manager.hpp"
#include "game/menus/horse_catalogue.hpp"
#include "net/client_events.hpp"
#include "net/failure_codes.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"

namespace game {

namespace {

using S = net::LoginSubjects;

// One set per world. buyPending goes up when a purchase is sent and comes down on its answer, on a
// reply that ends early, or when a component is destroyed.
struct Statics {
  engine::Event<> onMyHorses;
  engine::Event<int32_t> onBought;
  engine::Event<uint8_t> onBuyFailed;
  bool buyPending = false;
  SharedMessageHandler handler;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// The account's horses replace this machine's copy; a selection the account does not own goes
// back to the free horse.
void ApplyMyHorses(const net::Message& message) {
  // A set, so a horse listed twice counts once in the flags and in the logged total.
  std::set<int32_t> owned;
  auto reader = message.GetReader();
  // At most one entry per horse of the shop; anything longer is not the server's list.
  if (reader.Remaining() % 4 != 0 || reader.Remaining() > 4 * (HorseCatalogue::Count - 1)) {
    engine::LogWarning("the list of horses from the server has " + std::to_string(reader.Remaining()) +
                       " bytes; ignored");
    return;
  }
  // Each entry is four bytes and the size was checked above, so the loop ends exactly at the end
  // of the data. Numbers that are not for sale are skipped without rejecting the rest.
  while (reader.Remaining() > 0) {
    const int32_t horse = reader.ReadInt32();
    if (net::HorseCatalogue::ForSale(horse)) owned.insert(horse);
  }
  Preferences& p = Preferences::Instance();
  // Horse n has its flag at index n - 1; horse 0 is free and has none. The order of this array
  // must follow the horse numbers.
  int32_t* flags[] = {&p._buyItem1, &p._buyItem2, &p._buyItem3, &p._buyItem4,
                      &p._buyItem5, &p._buyItem6, &p._buyItem7, &p._buyItem8};
  // Writes 0 as well as 1, so horses bought under another account on this machine do not stay
  // unlocked.
  for (int32_t n = 1; n < HorseCatalogue::Count; ++n) *flags[n - 1] = owned.count(n) ? 1 : 0;
  const int32_t selected = HorseCatalogue::Clamp(p._itemSelected);
  // A stored selection of 12 is clamped to 8, and then falls back to 0 unless the account owns
  // horse 8.
  p._itemSelected = selected == 0 || owned.count(selected) ? selected : 0;
  p.Save();
  engine::LogInfo("this account owns " + std::to_string(owned.size()) + " bought horses; riding horse " +
                  std::to_string(p._itemSelected));
  State().onMyHorses.Raise();
}

void ApplyBought(const net::Message& message) {
  auto reader = message.GetReader();
  const int32_t horse = reader.ReadInt32();
  const int64_t purse = reader.ReadInt64();
  // Cleared before the values are checked, so that a confirmation ignored below still ends the
  // wait.
  State().buyPending = false;
  if (!net::HorseCatalogue::ForSale(horse) || purse < 0) {
    engine::LogWarning("the server confirmed horse " + std::to_string(horse) + " with a purse of " +
                       std::to_string(purse) + "; ignored");
    return;
  }
  Preferences::Instance().SetBuyItem(horse, 1);
  // The server's purse replaces the local one instead of a price being subtracted here. Flag and
  // purse are both set before the event, so subscribers read the new state.
  GameManager::Instance().Mycash = purse;
  engine::LogInfo("bought horse " + std::to_string(horse) + "; purse " + std::to_string(purse));
  State().onBought.Raise(horse);
}

}  // namespace

engine::Event<>& HorseShopManager::onMyHorses() { return State().onMyHorses; }
engine::Event<int32_t>& HorseShopManager::onBought() { return State().onBought; }
engine::Event<uint8_t>& HorseShopManager::onBuyFailed() { return State().onBuyFailed; }
bool HorseShopManager::BuyPending() { return State().buyPending; }

// The connection and the sign-in are tested separately, and a missing client counts as offline.
bool HorseShopManager::Online() {
  ServerClient* client = GameControl::Client();
  return client && client->Connected() && LoginManager::IsLoggedIn();
}

bool HorseShopManager::GetMyHorses() {
  if (!Online()) return false;
  SendRequest(S::GetMyHorses, "the request for this account's horses", [](net::MessageWriter&) {});
  return true;
}

bool HorseShopManager::BuyHorse(int32_t horse) {
  if (!net::HorseCatalogue::ForSale(horse)) return false;
  if (!Online()) {
    engine::LogWarning("horse " + std::to_string(horse) + " was not bought: not signed in to the server");
    return false;
  }
  // Raised before the send, so that whatever handles the outcome can clear it afterwards.
  State().buyPending = true;
  SendRequest(S::BuyHorse, "the purchase", [&](net::MessageWriter& w) { w.WriteInt32(horse); });
  return true;
}

void HorseShopManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  const uint16_t tag = e.Tag();
  const net::Message& message = e.GetMessage();
  try {
    switch (tag) {
      case S::GetMyHorses: ApplyMyHorses(message); break;
      case S::BuyHorseSuccess: ApplyBought(message); break;
      case S::GetMyHorsesFailed:
      case S::BuyHorseFailed: {
        // Both failure tags share this branch, but only a refused purchase may end the wait for a
        // purchase. It does so even when the length check below rejects the reply.
        if (tag == S::BuyHorseFailed) State().buyPending = false;
        if (message.DataLength() != 1) {
          engine::LogWarning("a horse failure reply of " + std::to_string(message.DataLength()) + " bytes; ignored");
          break;
        }
        const uint8_t code = message.Payload()[0];
        engine::LogWarning(std::string(tag == S::BuyHorseFailed ? "the purchase" : "the list of horses") +
                           " was refused with code " + std::to_string(code));
        // Subscribers hear of the refusal before a scene change is requested.
        if (tag == S::BuyHorseFailed) State().onBuyFailed.Raise(code);
        if (code == net::HorseFailedCodes::NotSignedIn) engine::SceneManager::LoadScene("Login");
        break;
      }
      default: break;
    }
  } catch (const net::ReadError& error) {
    State().buyPending = false;
    engine::LogWarning("a horse reply with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); ignored");
  }
}

void HorseShopManager::Awake() {
  State().handler.Join("HorseShopManager", &OnDataHandler);
  // Remembers that this instance joined, so that OnDestroy leaves the shared handler once, and
  // only if Awake ran.
  counted_ = true;
}

void HorseShopManager::Start() {
  if (!GetMyHorses()) engine::LogInfo("the horses of this machine are shown: not signed in to the server");
}

void HorseShopManager::OnDestroy() {
  State().buyPending = false;
  if (!counted_) return;
  counted_ = false;
  State().handler.Leave();
}

}  // namespace game
