/*
 * Handles friend requests, table invitations and the bot's own invitations by reading the screen
 * afresh on each call and pressing what it finds. Frame tries them in that order, and a handled
 * request or a visible invitation ends the call. Two sets stop repeated presses: asked_ lasts for
 * one scene load, invited_ for one stay in a room.
 */
#include "game/bot/bot_friends.hpp"

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "game/bot/bot_player.hpp"
#include "game/core/game_manager.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/rooms/room_manager.hpp"

namespace game {

namespace {

bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

// A panel still being tweened does not count, so its buttons are pressed only once it rests.
bool Settled(const char* name) {
  engine::GameObject* o = engine::GameObject::Find(name);
  return Shown(o) && !engine::Tween::IsTweening(o);
}

bool Clickable(const engine::GameObject* o) {
  if (!Shown(o)) return false;
  auto* button = o->GetComponent<engine::Button>();
  return button && button->interactable;
}

// Unlike Clickable, this ignores visibility, because a row may sit in a panel that is still
// closed.
bool Invitable(const engine::GameObject* o) {
  auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
  return button && button->interactable;
}

}  // namespace

// Names are gathered from the object up to its root, then joined in reverse: B under R under C
// gives "C/R/B".
std::string BotFriends::PathOf(const engine::GameObject& o) {
  std::vector<const std::string*> names{&o.name()};
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    names.push_back(&t->gameObject().name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

void BotFriends::Frame(BotPlayer& bot) {
  engine::World& world = engine::World::Current();
  if (world.scenes().loads() != sceneLoads_) {
    // A new scene can reuse the same paths for other riders.
    sceneLoads_ = world.scenes().loads();
    asked_.clear();
  }
  if (!RoomManager::CurrentRoom()) invited_.clear();
  // A failed click falls through to the steps below.
  if (settings_.befriend && Settled("FrndReqReceiveObj") &&
      bot.Click("FriendCanvas/FrndReqReceiveObj/AcceptButton", "it accepts every friend request"))
    return;
  // Returns even if the click fails, so nothing else is pressed while the invitation shows.
  if (settings_.acceptInvites && Shown(engine::GameObject::Find("TableReqObj"))) {
    bot.Click("FriendCanvas/TableReqObj/Box/JoinButton", "it accepts the invitation");
    return;
  }
  if (settings_.invite) InviteFriends(bot);
}

void BotFriends::InviteFriends(BotPlayer& bot) {
  const GameManager& gm = GameManager::Instance();
  if (!RoomManager::CurrentRoom() || !gm.InRoom || gm.isStartGame) return;
  // A friend it may invite, whether or not the panel shows the row yet: the panel opens for it.
  std::string pending;
  for (const auto& row : FriendLayoutGroup::_onlineFriends())
    if (row && !invited_.count(row->id) && Invitable(row->_button.get())) {
      pending = row->id;
      break;
    }
  if (pending.empty()) {
    if (FriendLayoutGroup::isfriendUiOn() && Settled("FriendObj") && !invited_.empty())
      bot.Click("FriendCanvas/FriendObj/CloseButton", "its friends are invited");
    return;
  }
  // A panel that is open but still moving is left alone; a later call picks the friend again.
  if (!FriendLayoutGroup::isfriendUiOn() || !Settled("FriendObj")) {
    if (!FriendLayoutGroup::isfriendUiOn()) bot.Click("InviteFriendsButton", "it invites its friends into its room");
    return;
  }
  // The id is recorded only after a successful click, so a missed one is tried again.
  for (const auto& row : FriendLayoutGroup::_onlineFriends())
    if (row && row->id == pending && bot.Click(PathOf(*row->_button), "a friend is online")) invited_.insert(pending);
}

void BotFriends::AskRiders(BotPlayer& bot, const engine::GameObject* board) {
  if (!settings_.befriend || !board) return;
  // Paths are collected first because a click runs game code, which could change the object list
  // during the loop.
  std::vector<std::string> paths;
  for (auto& o : engine::World::Current().objects())
    if (o->name() == "FriendReq" && Clickable(o.get())) paths.push_back(PathOf(*o));
  // The path is marked before the click, so a failed one is not repeated in this scene.
  for (const auto& path : paths)
    if (asked_.insert(path).second) bot.Click(path, "it asks every rider on the board to be its friend");
}

bool BotFriends::WaitsForInvitation() const {
  // Offline friends count too, since they may come online and invite it.
  return settings_.acceptInvites &&
         !(FriendLayoutGroup::_onlineFriends().empty() && FriendLayoutGroup::_offlineFriends().empty());
}

}  // namespace game
