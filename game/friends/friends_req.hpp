#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

class GetFbPic;

// The popup of an incoming friend request: the requester's name and picture, with Accept and Close.
// It slides in from its hidden place and back.
class FriendsReq : public engine::Component {
 public:
  std::string friendInfo;
  engine::Ref<engine::Text> NameGet;
  engine::Ref<GetFbPic> getPic;
  engine::Ref<engine::GameObject> showReqObj, hideReqObj;

  static engine::Event<const std::string&>& onAcceptReq();  // fndinfo

  // Takes a friend info string; returns false (and changes nothing) for one that does not read.
  bool CheckInfo(const std::string& info);
  void OnChat();
  void OnAcceptRequest();
  void OffChat();

  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace game
