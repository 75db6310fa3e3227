#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "sdk/push/push_sdk.hpp"

namespace engine {
class Text;
}

namespace game {

// Friends reach each other through pushed notifications: this component registers the device with
// the push service under the signed-in account's id, fetches the channel token that lets the player
// use the relay, sends invitations and greetings through the relay script, and turns every
// notification that arrives into one event.
class osWalaKaam : public engine::Component {
 public:
  // How many sends wait for the channel token at most; more are dropped (logged).
  static constexpr size_t kMaxWaitingSends = 32;

  // info (the notification's text), adittionInfo (its "key"), fb_id (its "value").
  static engine::Event<const std::string&, const std::string&, const std::string&>& onFbFriendReceiveOpen();

  engine::Ref<engine::Text> extraMessage;
  std::string myFBid;
  std::string msgo;
  std::string friendFBid;
  std::string myName;
  std::string JoinInfo;
  int32_t maqsad = 0;

  void SendNofication(const std::string& otherFbId, const std::string& myFbid, const std::string& myname,
                      const std::string& info, int32_t code);
  void FrndOnlineNoti(const std::string& otherFbId, const std::string& info, int32_t code);

  void HandleNotificationReceived(const sdk::push::Notification& n);
  void HandleNotificationOpened(const sdk::push::Notification& n);

  // The relay request for the fields as they are; every value percent-encoded.
  static std::string RelayUrl(const std::string& webBase, const std::string& tago, const std::string& msgo,
                              int32_t maqsad, const std::string& mago);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SendRelay();
  void FetchToken();

  engine::Subscription join_, online_;
  std::vector<std::string> waiting_;  // relay addresses built before the token came
  bool fetchedToken_ = false;         // this component asked for the token it holds
  bool fetching_ = false;
};

}  // namespace game
