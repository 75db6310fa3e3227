/*
 * Runs the player's horse from the start signal to a standstill. Update moves it with LaneMotion's
 * steps, but only once swp has supplied a lane and resume has cleared aiwen. A lap ends at the
 * finish trigger, at the end of the lane or through StopTimeBase; all three meet in CompleteLap,
 * which raises the result event once and sets GameEnd. From then on Update counts stopTime down
 * while the horse may still coast, and StopHorse closes the sequence.
 */
#include "game/race/way_points.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/slider.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/hurdle_contact.hpp"

namespace game {

namespace {
constexpr float kFirstDrop = 0.48f;
constexpr float kSegmentDrop = 0.495f;
constexpr float kReportEvery = 6;

struct Statics {
  engine::Event<float, int32_t> onOnLapComp;
};
}  // namespace

engine::Event<float, int32_t>& WayPoints::onOnLapComp() {
  return engine::World::Current().Static<Statics>().onOnLapComp;
}

const engine::MessageTable& WayPoints::Messages() const {
  static const engine::MessageTable table{{"swp", &WayPoints::swp},
                                          {"resume", &WayPoints::resume},
                                          {"StarRaceTimer", &WayPoints::StarRaceTimer},
                                          {"SpeedVariation", &WayPoints::SpeedVariation},
                                          {"StopTimeBase", &WayPoints::StopTimeBase}};
  return table;
}

void WayPoints::Awake() {
  aiwen = true;
  anim = GetComponent<engine::Animator>();
}

void WayPoints::swp(engine::GameObject* lane) {
  waypoint_parent = lane;
  if (!lane) return;
  TakeLane(*lane, transform(), kFirstDrop);
}

void WayPoints::resume() {
  aiwen = false;
  startTime = engine::Time::time();
  if (auto* map = MapPosi.get()) map->gameObject().SetActive(true);
}

void WayPoints::StarRaceTimer() {
  isStartRound = true;
  nextReport_ = engine::Time::time() + kReportEvery;
}

// Sets the speed and its target together, so nothing is left to ease; UpdateSpeed changes only the
// target.
void WayPoints::SpeedVariation(float base) {
  speed = base;
  TempChngeSpped = base;
}

void WayPoints::StopTimeBase(float time) {
  if (isComp || isFinish) return;
  timeSpendDelta = time;
  waypointNoR = point;
  CompleteLap();
}

void WayPoints::FixedUpdate() {
  if (isStartRound) GameManager::Instance().TrackTimeSpend += engine::Time::fixedDeltaTime();
}

void WayPoints::Update() {
  const float dt = engine::Time::deltaTime();
  const float now = engine::Time::time();
  // Stays ahead of the aiwen test below, so the stop also finishes for a horse halted at the end
  // of its lane. With stopWait at 5, stopTime falls from 1 to 0.05 in about 4.75 s.
  if (GameEnd) {
    if (stopTime <= 0.05f) {
      aiwen = true;
      GameEnd = false;
      StopHorse();
      return;
    }
    stopTime -= dt / stopWait;
    if (auto* a = anim.get(); a && a->speed > 0.3f) a->speed = stopTime;
    speed -= 9 * dt / stopWait;
  }
  if (nextReport_ >= 0 && now >= nextReport_) {
    // Steps from the due time, not from now, so a late frame does not shift the schedule: a report
    // due at 16.0 and handled at 16.02 is followed by one at 22.0.
    nextReport_ += kReportEvery;
    if (!aiwen && isStartRound) gameObject().SendMessage("SendmyWayPointsNo", point);
  }
  if (!HasLane() || aiwen) return;
  Ease(dt);
  Turn(transform(), dt);
  Move(transform(), now);
  switch (AdvanceIfClose(transform(), kSegmentDrop, now, loop)) {
    // A horse coasting after its lap still passes waypoints; the marker must not jump back from
    // MapEnd.
    case Advance::Next: SetMap(isComp ? MapEnd : static_cast<float>(point)); break;
    case Advance::End:
      // The end of a lane that does not loop is the finish, even when the horse missed the line:
      // otherwise it would stand there with no result and the race would never end.
      aiwen = true;
      CrossFinish();
      break;
    default: break;
  }
}

void WayPoints::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& object = other.gameObject();
  if (object.CompareTag("Finish")) {
    CrossFinish();
    return;
  }
  // Take is called even in mid-jump; jumping only skips the message and the knock.
  const HurdleContact::Kind kind = HurdleContact::Take(object);
  if (kind == HurdleContact::Kind::None || HurdleContact::Jumping(anim.get())) return;
  if (kind == HurdleContact::Kind::Networked)
    gameObject().SendMessage(GameManager::Instance().isTrainingMode ? "dandaWajjaTraning" : "SendHitHurdles");
  HurdleContact::Knock(object, transform().forward());
}

void WayPoints::CrossFinish() {
  // A lap already ended by the time-trial clock keeps its result.
  if (isFinish || isComp) return;
  isFinish = true;
  // Tells a real finish from a lap ended by StopTimeBase, which passes on the current waypoint
  // instead.
  waypointNoR = -10;
  timeSpendDelta = GameManager::Instance().TimeTrailInfo;
  CompleteLap();
}

void WayPoints::CompleteLap() {
  nextReport_ = -1;
  if (isComp) return;
  GameManager::Instance().MyFinish = true;
  GameEnd = true;
  isComp = true;
  isStartRound = false;
  SetMap(MapEnd);
  // Raised after the flags are set, so a subscriber finds the lap already marked complete.
  auto& event = onOnLapComp();
  if (event.HasSubscribers()) event.Raise(timeSpendDelta, waypointNoR);
}

void WayPoints::StopHorse() {
  if (auto* a = anim.get()) {
    a->SetBool("stop", true);
    a->speed = 0.6f;
  }
  gameObject().SendMessage("LapCompleteNow");
  SetMap(MapEnd);
}

void WayPoints::SetMap(float value) {
  if (auto* map = MapPosi.get()) map->SetValue(value);
}

}  // namespace game
