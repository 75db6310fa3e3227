/*
 * Fills the friend-online notice from an information string and mirrors the animator's "online"
 * integer onto the children's visibility each update.
 */
#include "game/friends/friend_online.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "game/friends/friend_info.hpp"
#include "game/login/get_fb_pic.hpp"

namespace game {

bool FriendOnline::CheckInfo(const std::string& info) {
  auto greeting = FriendInfo::ParseGreeting(info);
  if (!greeting) {
    engine::LogWarning("a friend-online notice with unreadable information was dropped: \"" + info + "\"");
    return false;
  }
  // The picture loader is looked up on child index 1, so the notice's children must keep their
  // order.
  if (transform().childCount() > 1)
    if (auto* loader = transform().GetChild(1)->gameObject().GetComponent<GetFbPic>()) loader->ShowPic(greeting->fbId);
  if (NameGet) NameGet->text = greeting->name + " is Online";
  return true;
}

void FriendOnline::Update() {
  auto* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  const bool shown = animator->GetInteger("online") == 1;
  // Only the children are switched; the notice itself stays active and goes on updating.
  for (int i = 0; i < transform().childCount(); ++i) transform().GetChild(i)->gameObject().SetActive(shown);
}

}  // namespace game
