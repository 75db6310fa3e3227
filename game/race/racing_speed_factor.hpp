#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace net {
class Message;
}

namespace game {

// The speed of a horse that belongs to a player (the own horse and the copies of the others'):
// turns gauge results and hurdle hits into target speeds and keeps every client's copies in step.
// Online the own horse sends first and changes only on the server's relayed copy, so every client
// applies the same change at the same point of the race; in training everything applies at once.
class RacingSpeedFactor : public engine::Component {
 public:
  static constexpr float GreenZone = 15;   // |angle| below: +2
  static constexpr float YellowZone = 35;  // below: +0.5, else -1
  static constexpr float BoostLasts = 6;
  static constexpr float PenaltyLasts = 4;
  static constexpr float TrainingPenaltyLasts = 3;
  static constexpr float HideAfterLeft = 5;

  uint32_t id = 0;  // the owner's player id
  float speedfactor = 10;
  float Speedslowfact = 10;
  float factor = 0;
  bool isdanda = false;

  // The player's gauge may be used again / is locked. Raised only for this device's horse.
  static engine::Event<>& onHitBtn();
  static engine::Event<>& offHitBtn();

  void ClientId(uint32_t ownerId) { id = ownerId; }
  void SpeedVariation(float base);
  void hit(float angle);
  void JumpCall();
  void SendHitHurdles();
  void dandaWajjaTraning();
  void SendmyWayPointsNo(int32_t waypoint);

  // One message received on the connection; acts on racing messages that name this horse's owner.
  void OnRacingMessage(const net::Message& message);
  void OnPlayerLeft(uint32_t leftId, uint32_t newHostId);

  // Restores still to come (each takes back what its own speed change added).
  int pendingRestores() const { return restoreCount_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  const engine::MessageTable& Messages() const override;

 private:
  struct Restore {
    float due = 0;
    float amount = 0;
    uint32_t epoch = 0;  // the base reset it was made after
  };
  // Pending restores; one per speed change in the last 6 s, which the gauge lock keeps to one or
  // two. A peer that floods speed changes finds its extra ones dropped.
  static constexpr int kMaxRestores = 8;

  bool IsMine() const;
  void SpeedChange(float angle);
  void RunRestore(const Restore& r);
  void Penalty(bool training);
  void PenaltyEnd();
  void Pass();

  std::array<Restore, kMaxRestores> restores_{};
  int restoreHead_ = 0;
  int restoreCount_ = 0;
  uint32_t baseEpoch_ = 0;  // counts the penalty ends, which reset the target to the base
  float penaltyEnd_ = -1;   // game time of the pending penalty end; negative: none
  bool trainingPenalty_ = false;
  float hideAt_ = -1;
  engine::Subscription messages_;
  engine::Subscription playerLeft_;
};

}  // namespace game
