/*
 * Runs the popup of an incoming friend request. CheckInfo must succeed first, as it stores the
 * information string that OnAcceptRequest later raises unchanged to the subscribers. OnChat slides
 * the popup in and OffChat slides it out, with shown_ recording which was asked for last.
 */
#include "game/friends/friends_req.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/friends/friend_info.hpp"
#include "game/login/get_fb_pic.hpp"

namespace game {

namespace {
struct Statics {
  engine::Event<const std::string&> onAcceptReq;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }
}  // namespace

engine::Event<const std::string&>& FriendsReq::onAcceptReq() { return State().onAcceptReq; }

bool FriendsReq::CheckInfo(const std::string& info) {
  auto parsed = FriendInfo::Parse(info);
  if (!parsed) {
    engine::LogWarning("a friend request with unreadable friend information was dropped: \"" + info + "\"");
    return false;
  }
  friendInfo = info;
  if (getPic) {
    // Resetting first keeps the previous requester's picture from staying up under a new name.
    getPic->DefualtImg();
    getPic->ShowPic(parsed->Type);
  }
  if (NameGet) NameGet->text = parsed->Name;
  return true;
}

void FriendsReq::OnChat() {
  shown_ = true;
  gameObject().SetActive(true);
  if (showReqObj) engine::Tween::MoveTo(&gameObject(), showReqObj->transform().position(), 0.5f);
}

void FriendsReq::OnAcceptRequest() {
  auto& event = State().onAcceptReq;
  if (event.HasSubscribers()) event.Raise(friendInfo);
  OffChat();
}

void FriendsReq::OffChat() {
  shown_ = false;
  if (!hideReqObj) {
    gameObject().SetActive(false);
    return;
  }
  engine::TweenArgs args;
  args.position = hideReqObj->transform().position();
  args.time = 0.3f;
  // Out of sight it takes no keys: Escape goes back to the screen under it.
  args.onCompleteAction = [self = engine::Ref<FriendsReq>(this)] {
    // OnChat may have been called again during the 0.3 seconds of the slide; shown_ is then true
    // and the popup stays active.
    if (self && !self->shown_) self->gameObject().SetActive(false);
  };
  engine::Tween::MoveTo(&gameObject(), args);
}

}  // namespace game
