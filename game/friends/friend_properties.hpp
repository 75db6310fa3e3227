#pragma once

#include <string>

namespace game {

// One friend as the friend client sends and receives it: the id, the display name and the kind
// ("notfb" for an account without Facebook, the friend's Facebook id for a linked account,
// "FbLogin" for an entry taken from the Facebook friend list).
struct FriendProperties {
  std::string Id;
  std::string Name;
  std::string Type;
};

}  // namespace game
