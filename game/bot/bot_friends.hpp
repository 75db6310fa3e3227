#pragma once

#include <set>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class BotPlayer;

// What the bot does about friends, in whatever scene it is: asks every other rider on a result
// board to be its friend, accepts every friend request, invites its online friends into the room it
// waits in, and accepts an invitation to join a friend's room.
class BotFriends {
 public:
  struct Settings {
    bool befriend = false;
    bool invite = false;
    bool acceptInvites = false;
  };

  explicit BotFriends(Settings settings) : settings_(settings) {}

  // Runs once a think, before the scene's own step.
  void Frame(BotPlayer& bot);
  // On the result board, before the bot leaves it: asks every rider it offers.
  void AskRiders(BotPlayer& bot, const engine::GameObject* board);
  // Whether the menu should wait for an invitation instead of looking for a race: once the bot has
  // a friend to invite it.
  bool WaitsForInvitation() const;

  const Settings& settings() const { return settings_; }

  // "Root/child/.../name": the path a click takes to reach exactly this object.
  static std::string PathOf(const engine::GameObject& o);

 private:
  void InviteFriends(BotPlayer& bot);

  Settings settings_;
  std::set<std::string> asked_;    // result-board rows already asked (by path), this scene
  std::set<std::string> invited_;  // friends invited into the current room
  unsigned long sceneLoads_ = 0;
};

}  // namespace game
