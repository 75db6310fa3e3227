#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

// The popup of an invitation into a friend's room: who invites, the room's entry fee, Join and
// Close. Joining needs a purse that pays the fee.
class JoinReqIntitialize : public engine::Component {
 public:
  engine::Ref<engine::Text> SenderName;
  engine::Ref<engine::Text> CashText;
  uint16_t roomId = 0;
  std::string fbId;
  int32_t roomCash = 0;

  static engine::Event<uint16_t>& onSimpleJoinRequest();  // RoomId

  void Initilazie(const std::string& namer, uint16_t roomID, const std::string& fbid, int32_t cashRoom);
  void AcceptJoinReq();
  void Close();
};

}  // namespace game
