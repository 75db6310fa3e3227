#include "game/friends/friend_listing.hpp"

#include "engine/core/clone_map.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/login/get_fb_pic.hpp"
#include "game/race/race_money.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

namespace {

struct Statics {
  engine::Event<const std::string&, const std::string&, const std::string&, const std::string&, int32_t>
      onFbFriendJoinRequest;
  engine::Event<const std::string&, const std::string&, int32_t> TellFriendOnline;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

constexpr int32_t kInvitationCode = 1;
constexpr int32_t kOnlineCode = 4;

}  // namespace

engine::Event<const std::string&, const std::string&, const std::string&, const std::string&, int32_t>&
FriendListing::onFbFriendJoinRequest() {
  return State().onFbFriendJoinRequest;
}
engine::Event<const std::string&, const std::string&, int32_t>& FriendListing::TellFriendOnline() {
  return State().TellFriendOnline;
}

void FriendListing::OnCloned(const engine::CloneMap& map) {
  map.Remap(_friendNameText);
  map.Remap(_button);
  map.Remap(FrndImg);
  map.Remap(OnlineImg);
  map.Remap(OfflineImg);
  map.Remap(waitAnim);
  // The picture loader of the copy must draw into the copy's picture, not the template's.
  if (FrndImg)
    if (auto* loader = FrndImg->GetComponent<GetFbPic>()) map.Remap(loader->MyPic);
}

void FriendListing::Initialize(const FriendProperties& f, bool isOnline) {
  FriendName = f.Name;
  id = f.Id;
  type = f.Type;
  if (_friendNameText) _friendNameText->text = f.Name;
  if (_button && !listening_)
    if (auto* button = _button->GetComponent<engine::Button>()) {
      button->onClick.AddListener(this, [this] { InviteOtherOnlineFrnd(); });
      listening_ = true;
    }
  if (isOnline) onOnlineImg();
  else offOnlineImg();
  getFbImg(type);
}

void FriendListing::InviteOtherOnlineFrnd() {
  const GameManager& gm = GameManager::Instance();
  const auto& room = RoomManager::CurrentRoom();
  if (!room) {
    engine::LogWarning("no invitation for " + FriendName + ": the player is in no room to invite into");
    return;
  }
  // The invitation carries the real room and its entry fee, so the invited player can tell
  // whether the purse pays for it before joining.
  FriendInfo::Invitation invitation;
  invitation.fbId = gm.isFbLogin ? gm.MyFbId : "notfb";
  invitation.roomId = room->Id;
  invitation.roomCash = static_cast<int32_t>(RaceMoney::EntryFee(room->Name));
  invitation.name = FriendInfo::SenderName();
  auto& event = State().onFbFriendJoinRequest;
  if (event.HasSubscribers())
    event.Raise(id, gm.MyFbId, gm.FbName.value_or(""), FriendInfo::FormatInvitation(invitation), kInvitationCode);
  waiting_ = true;
  if (_button) _button->SetActive(false);
  if (waitAnim) waitAnim->SetActive(true);
  // The row's own routine would end as the list closes, leaving the button hidden for good.
  engine::Component* host = FriendLayoutGroup::Instance().get();
  (host ? host : this)->StartCoroutine(WaitAfterInvite(this));
}

engine::Routine FriendListing::WaitAfterInvite(engine::Ref<FriendListing> row) {
  co_await engine::Wait(kInviteWait);
  if (!row) co_return;
  row->waiting_ = false;
  if (row->waitAnim) row->waitAnim->SetActive(false);
  if (row->_button) row->_button->SetActive(row->online_);
}

void FriendListing::TellOtherFrnd_meOnline() {
  const GameManager& gm = GameManager::Instance();
  auto& event = State().TellFriendOnline;
  if (event.HasSubscribers()) event.Raise(id, gm.isFbLogin ? gm.MyFbId : std::string("notfb"), kOnlineCode);
}

void FriendListing::onOnlineImg() {
  online_ = true;
  if (OnlineImg) OnlineImg->SetActive(true);
  if (OfflineImg) OfflineImg->SetActive(false);
  if (_button) _button->SetActive(!waiting_);
}

void FriendListing::offOnlineImg() {
  online_ = false;
  if (OnlineImg) OnlineImg->SetActive(false);
  if (OfflineImg) OfflineImg->SetActive(true);
  // Nobody can be invited who is not signed in to receive it.
  if (_button) _button->SetActive(false);
}

void FriendListing::getFbImg(const std::string& friendType) {
  if (!FrndImg) return;
  if (auto* loader = FrndImg->GetComponent<GetFbPic>()) {
    // An entry of the social friend list carries no picture id; it keeps the default picture.
    if (friendType != "notfb" && friendType != "FbLogin") loader->ShowPic(friendType);
    else loader->ShowPic(std::string("notfb"));
  }
}

void FriendListing::SetInviteInteractable(bool on) {
  if (!_button) return;
  if (auto* button = _button->GetComponent<engine::Button>()) button->interactable = on;
}

}  // namespace game
