#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/friends/friend_properties.hpp"

namespace engine {
class Text;
}

namespace game {

// One row of the friend panel: the friend's name, picture and online mark, and the button that
// invites the friend into the player's room. Inviting and greeting go out as class-wide events that
// the notification relay sends on.
class FriendListing : public engine::Component {
 public:
  // How long the row waits after an invitation before it offers the button again.
  static constexpr float kInviteWait = 12;

  engine::Ref<engine::Text> _friendNameText;
  std::string FriendName;
  std::string id;
  std::string type;
  engine::Ref<engine::GameObject> _button;     // the invite button
  engine::Ref<engine::GameObject> FrndImg;     // carries a picture loader
  engine::Ref<engine::GameObject> OnlineImg;   // the online mark
  engine::Ref<engine::GameObject> OfflineImg;  // shown instead of the online mark
  engine::Ref<engine::GameObject> waitAnim;    // shown instead of the button after an invitation

  // otherid, myid, myname, msg, code
  static engine::Event<const std::string&, const std::string&, const std::string&, const std::string&, int32_t>&
  onFbFriendJoinRequest();
  // otherid, msg, code
  static engine::Event<const std::string&, const std::string&, int32_t>& TellFriendOnline();

  void Initialize(const FriendProperties& friendInfo, bool isOnline);
  // Invites this friend into the player's current room; nothing (logged) outside a room.
  void InviteOtherOnlineFrnd();
  void TellOtherFrnd_meOnline();
  void onOnlineImg();
  void offOnlineImg();
  void getFbImg(const std::string& friendType);
  // Whether the invite button takes clicks (the roster and the room decide).
  void SetInviteInteractable(bool on);
  void OffInviteBtn() { SetInviteInteractable(false); }

  void OnCloned(const engine::CloneMap& map) override;

  bool isOnline() const { return online_; }
  bool waiting() const { return waiting_; }

 private:
  // Runs on the panel, which stays active while the list is closed.
  static engine::Routine WaitAfterInvite(engine::Ref<FriendListing> row);

  bool online_ = false;
  bool waiting_ = false;
  bool listening_ = false;
};

}  // namespace game
