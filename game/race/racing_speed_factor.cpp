/*
 * Turns gauge results and hurdle hits into a target speed for one player's horse and hands it to
 * the component that moves the horse. Online, hit and SendHitHurdles only send, and
 * OnRacingMessage applies the change when the relayed message arrives; training applies it
 * directly. Speed changes are undone by a ring of timed restores and penalties by a single
 * deadline, both checked in Update. A penalty end puts the target back to the base, and baseEpoch_
 * tells restores made before it to leave the speed alone.
 */
#include "game/race/racing_speed_factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/send_request.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/send_about_room.hpp"
#include "net/client_events.hpp"
#include "net/message.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"
#include "net/read_error.hpp"

namespace game {

namespace {

using S = net::RacingSubjects;

struct Statics {
  engine::Event<> onHitBtn;
  engine::Event<> offHitBtn;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

bool Training() { return GameManager::Instance().isTrainingMode; }

}  // namespace

engine::Event<>& RacingSpeedFactor::onHitBtn() { return State().onHitBtn; }
engine::Event<>& RacingSpeedFactor::offHitBtn() { return State().offHitBtn; }

const engine::MessageTable& RacingSpeedFactor::Messages() const {
  static const engine::MessageTable table{{"ClientId", &RacingSpeedFactor::ClientId},
                                          {"SpeedVariation", &RacingSpeedFactor::SpeedVariation},
                                          {"hit", &RacingSpeedFactor::hit},
                                          {"JumpCall", &RacingSpeedFactor::JumpCall},
                                          {"SendHitHurdles", &RacingSpeedFactor::SendHitHurdles},
                                          {"dandaWajjaTraning", &RacingSpeedFactor::dandaWajjaTraning},
                                          {"SendmyWayPointsNo", &RacingSpeedFactor::SendmyWayPointsNo}};
  return table;
}

void RacingSpeedFactor::Awake() {
  if (Training()) return;
  // The base is what PenaltyEnd returns to; until SpeedVariation sets another, it is the starting
  // speedfactor.
  Speedslowfact = speedfactor;
  if (ServerClient* client = GameControl::Client()) {
    messages_ = client->MessageReceived.Subscribe(
        [this](ServerClient&, const net::MessageReceivedEventArgs& e) { OnRacingMessage(e.GetMessage()); });
  } else {
    engine::LogWarning("RacingSpeedFactor: there is no connection object; relayed race messages are not applied");
  }
  playerLeft_ =
      RoomManager::onPlayerLeft().Subscribe([this](uint32_t left, uint32_t host) { OnPlayerLeft(left, host); });
}

void RacingSpeedFactor::OnDestroy() {
  // Both callbacks capture this, so the subscriptions must end with the component.
  messages_.Unsubscribe();
  playerLeft_.Unsubscribe();
}

bool RacingSpeedFactor::IsMine() const {
  // In training every horse with this component counts as the player's own, whatever its id.
  if (Training()) return true;
  const auto& me = GameManager::Instance().MyPlayer;
  return me && me->Id == id;
}

void RacingSpeedFactor::SpeedVariation(float base) {
  speedfactor = base;
  Speedslowfact = base;
}

void RacingSpeedFactor::hit(float angle) {
  if (Training()) {
    SpeedChange(angle);
    return;
  }
  SendAboutRoom(S::SpeedFactor, "the speed factor", [&](net::MessageWriter& w) { w.WriteSingle(angle); });
}

void RacingSpeedFactor::JumpCall() {
  if (!Training()) SendAboutRoom(S::Jump, "the jump", [](net::MessageWriter&) {});
  gameObject().SendMessage("jump");
}

void RacingSpeedFactor::SendHitHurdles() {
  SendAboutRoom(S::HitHurdle, "the hurdle hit", [](net::MessageWriter&) {});
}

void RacingSpeedFactor::dandaWajjaTraning() { Penalty(true); }

void RacingSpeedFactor::SendmyWayPointsNo(int32_t waypoint) {
  if (Training()) return;
  SendAboutRoom(S::myWaypointNo, "the progress report", [&](net::MessageWriter& w) { w.WriteInt32(waypoint); });
}

void RacingSpeedFactor::SpeedChange(float angle) {
  // Refused before anything changes: a change without a restore slot would never be taken back.
  if (restoreCount_ == kMaxRestores) {
    engine::LogWarning("a speed change for player " + std::to_string(id) + " was dropped: too many are still running");
    return;
  }
  // The sign does not matter: -10 gives +2, 20 gives +0.5, and exactly 35 already gives -1.
  const float a = std::fabs(angle);
  if (a < GreenZone) {
    factor = 2;
    gameObject().SendMessage("nitroOn");
  } else if (a < YellowZone) {
    factor = 0.5f;
  } else {
    factor = -1;
    gameObject().SendMessage("badFx");
  }
  speedfactor += factor;
  Pass();
  // Appends behind the newest entry: head 6 with 3 pending writes slot (6 + 3) % 8 = 1. All
  // entries last BoostLasts, so the head is the first one due.
  restores_[(restoreHead_ + restoreCount_) % kMaxRestores] = {engine::Time::time() + BoostLasts, factor, baseEpoch_};
  ++restoreCount_;
}

// Each restore takes back what its own change added; a penalty end since then reset the target to
// the base, which leaves it nothing to take back. The gauge unlocks on the restore either way.
void RacingSpeedFactor::RunRestore(const Restore& r) {
  gameObject().SendMessage("nitroOff");
  // With base 10, a boost to 12 and then a penalty to 11 that ends before the boost does, the
  // speed is back at 10; taking back the 2 would leave 8.
  if (r.epoch == baseEpoch_) {
    speedfactor -= r.amount;
    Pass();
  }
  // While a penalty runs the gauge stays locked; PenaltyEnd unlocks it.
  if (!isdanda && IsMine()) onHitBtn().Raise();
}

void RacingSpeedFactor::Penalty(bool training) {
  isdanda = true;
  gameObject().SendMessage("nitroOff");
  if (training || IsMine()) offHitBtn().Raise();
  gameObject().SendMessage("badFx");
  speedfactor -= 1;
  Pass();
  trainingPenalty_ = training;
  // A second hit during a penalty lowers the speed again and moves this one deadline, so a single
  // end covers both.
  penaltyEnd_ = engine::Time::time() + (training ? TrainingPenaltyLasts : PenaltyLasts);
}

void RacingSpeedFactor::PenaltyEnd() {
  penaltyEnd_ = -1;
  isdanda = false;
  speedfactor = Speedslowfact;
  ++baseEpoch_;
  Pass();
  if (trainingPenalty_ || IsMine()) onHitBtn().Raise();
}

void RacingSpeedFactor::Pass() {
  // The horse tagged myPlayer is driven through WayPoints, any other through WayPointAi; without
  // the matching component the new target stays in speedfactor only.
  if (CompareTag("myPlayer")) {
    if (auto* follower = GetComponent<WayPoints>()) follower->UpdateSpeed(speedfactor);
  } else if (auto* follower = GetComponent<WayPointAi>()) {
    follower->UpdateSpeed(speedfactor);
  }
}

void RacingSpeedFactor::Update() {
  const float now = engine::Time::time();
  while (restoreCount_ > 0 && now >= restores_[restoreHead_].due) {
    // Copied and removed before it runs, because RunRestore raises an event whose handlers may
    // start a new speed change in the ring.
    const Restore r = restores_[restoreHead_];
    restoreHead_ = (restoreHead_ + 1) % kMaxRestores;
    --restoreCount_;
    RunRestore(r);
  }
  // Checked after the restores: one due in the same frame still finds isdanda set and leaves the
  // unlocking to PenaltyEnd, so the event is raised once.
  if (penaltyEnd_ >= 0 && now >= penaltyEnd_) PenaltyEnd();
  if (hideAt_ >= 0 && now >= hideAt_) {
    hideAt_ = -1;
    transform().root().gameObject().SetActive(false);
  }
}

void RacingSpeedFactor::OnRacingMessage(const net::Message& message) {
  const uint16_t tag = message.Tag();
  if (tag < S::Shift || tag >= S::Shift + net::Tags::TagsPerPlugin) return;
  // Other racing tags are dropped before reading, since their payload need not start with a player
  // id; the rank list starts with a flag.
  if (tag != S::SpeedFactor && tag != S::Jump && tag != S::HitHurdle && tag != S::myWaypointNo) return;
  try {
    net::MessageReader reader(message);
    const uint32_t sender = reader.ReadUInt16();
    // Each horse's component subscribes to the same connection, so it must pick out its own
    // owner's messages.
    if (sender != id) return;
    switch (tag) {
      case S::SpeedFactor: {
        const float angle = reader.ReadSingle();
        const auto& me = GameManager::Instance().MyPlayer;
        // Formatted in place: a relayed speed change must not cost the frame a heap allocation.
        char line[48];
        const int n = std::snprintf(line, sizeof line, "%u Speed Factor :: %u", me ? me->Id : 0u, sender);
        engine::LogWarning(
            std::string_view(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
        SpeedChange(angle);
        break;
      }
      case S::Jump:
        // The own horse jumped when the player pressed jump; its relayed copy must not jump again.
        if (!IsMine()) gameObject().SendMessage("jump");
        break;
      // Applied to the own horse too, since SendHitHurdles changed nothing locally.
      case S::HitHurdle: Penalty(false); break;
      case S::myWaypointNo: gameObject().SendMessage("CheckMyWaypoint", reader.ReadInt32()); break;
      default: break;
    }
  } catch (const net::ReadError& error) {
    engine::LogWarning("the racing message with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); it is ignored");
  }
}

void RacingSpeedFactor::OnPlayerLeft(uint32_t leftId, uint32_t) {
  if (leftId != id) return;
  auto* follower = GetComponent<WayPointAi>();
  if (!follower) {
    engine::LogWarning("oBJECT OFF CALL the horse of player " + std::to_string(leftId) + " has no WayPointAi");
    return;
  }
  follower->isLeave = true;
  // The fall animation belongs to the horse's animation component, which answers "death".
  gameObject().SendMessage("death");
  // Leaves time for the fall to be seen; Update then switches off the whole root object.
  hideAt_ = engine::Time::time() + HideAfterLeft;
}

}  // namespace game
