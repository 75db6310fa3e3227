/*
 * Counts the friend rows and writes the result to a label, once on waking and again at each friend
 * status event.
 */
#include "game/friends/friend_status_text.hpp"

#include "engine/ui/text.hpp"
#include "game/friends/friend_layout_group.hpp"

namespace game {

std::string FriendStatusText::Describe(const std::string& prefix, bool shortForm) {
  size_t online = 0, all = 0;
  for (const auto& r : FriendLayoutGroup::_onlineFriends())
    if (r) ++online, ++all;
  // Empty references are skipped. Two online and three offline rows give "2 of 5 online", or
  // "Friends 2/5" in short form with the prefix "Friends".
  for (const auto& r : FriendLayoutGroup::_offlineFriends())
    if (r) ++all;
  if (shortForm) return all == 0 ? prefix : prefix + " " + std::to_string(online) + "/" + std::to_string(all);
  if (all == 0) return {};
  return std::to_string(online) + " of " + std::to_string(all) + " online";
}

void FriendStatusText::Awake() {
  status_ = FriendLayoutGroup::ActiveFrndStatus().Subscribe([this] { Refresh(); });
  Refresh();
}

void FriendStatusText::OnDestroy() { status_.Unsubscribe(); }

void FriendStatusText::Refresh() {
  if (label) label->text = Describe(prefix, shortForm);
}

}  // namespace game
