#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

// The "is online" notice for a friend who just signed in. Its second child carries the friend's
// picture; the panel shows and hides it through the animator integer "online" (1 shown), which the
// children follow.
class FriendOnline : public engine::Component {
 public:
  engine::Ref<engine::Text> NameGet;

  // info: name "_" Facebook id or "notfb". Returns false (and changes nothing) when it does not read.
  bool CheckInfo(const std::string& info);

  void Update() override;
};

}  // namespace game
