#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// The client of the login plug-in's horse subjects: which horses the signed-in account owns and
// buying one. The server keeps the purchases with the account; the ownership flags in the settings
// are this machine's copy of them, replaced by the server's list after each sign-in. Coins are
// spent only while signed in and connected. A component in the scene keeps the handler subscribed
// while it lives and asks for the account's horses when its scene starts.
class HorseShopManager : public engine::Component {
 public:
  // The settings' ownership flags were replaced by the account's horses.
  static engine::Event<>& onMyHorses();
  // The server recorded the horse (the purse is already the server's).
  static engine::Event<int32_t>& onBought();
  // A purchase was refused: a code of the server's (HorseFailedCodes), or kNotSent.
  static engine::Event<uint8_t>& onBuyFailed();
  static constexpr uint8_t kNotSent = 255;

  // Signed in and connected: coins may be earned and spent.
  static bool Online();
  // Sends the request when online; whether it did.
  static bool GetMyHorses();
  static bool BuyHorse(int32_t horse);
  // A purchase was sent and not yet answered.
  static bool BuyPending();

  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool counted_ = false;
};

}  // namespace game
