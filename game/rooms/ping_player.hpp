#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace game {

// The latency probe: while in a room with others, announces this client to the room every ten
// seconds and counts, per member, the announcements that passed without hearing from it; a member
// silent for three cycles is asked to be removed. Lives on the roster's persistent object.
class PingPlayer : public engine::Component {
 public:
  static constexpr float kDue = 0.005f;
  static constexpr int32_t kSilentCycles = 3;

  float pingTimer = 1;
  float pingwait = 10;
  bool Isping = true;

  void ResetPing();
  void OnReceivedPing(uint32_t pingId);
  void OnSendPing();
  void CheckNotPingPl();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Subscription reset_, received_;
};

}  // namespace game
