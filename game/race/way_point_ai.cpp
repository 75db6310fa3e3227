#include "game/race/way_point_ai.hpp"

#include <algorithm>
#include <cmath>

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
constexpr float kSegmentDrop = 0.49f;

struct Statics {
  engine::Event<const std::string&, float, float, int32_t> AiLapComp;
};
}  // namespace

engine::Event<const std::string&, float, float, int32_t>& WayPointAi::AiLapComp() {
  return engine::World::Current().Static<Statics>().AiLapComp;
}

const engine::MessageTable& WayPointAi::Messages() const {
  static const engine::MessageTable table{{"swp", &WayPointAi::swp},
                                          {"resume", &WayPointAi::resume},
                                          {"StarRaceTimer", &WayPointAi::StarRaceTimer},
                                          {"SpeedVariation", &WayPointAi::SpeedVariation},
                                          {"AssignAiName", &WayPointAi::AssignAiName},
                                          {"StopTimeBase", &WayPointAi::StopTimeBase},
                                          {"CheckMyWaypoint", &WayPointAi::CheckMyWaypoint}};
  return table;
}

void WayPointAi::Awake() {
  aiwen = true;
  anim = GetComponent<engine::Animator>();
}

void WayPointAi::swp(engine::GameObject* lane) {
  waypoint_parent = lane;
  if (lane) TakeLane(*lane, transform(), 0);
}

void WayPointAi::resume() {
  aiwen = false;
  startTime = engine::Time::time();
  if (auto* map = MapPosi.get()) map->gameObject().SetActive(true);
}

void WayPointAi::SpeedVariation(float base) {
  speed = base;
  TempChngeSpped = base;
  // The type's speed is also what a position correction returns to (a copy of a fast horse would
  // otherwise fall back to the default 10 after its first correction).
  TempCurrentSpeed = base;
  ownSpeed_ = base;
}

void WayPointAi::UpdateSpeed(float tempspeed) {
  TempCurrentSpeed = tempspeed;
  TempChngeSpped = tempspeed + correctionOffset();
}

void WayPointAi::SetTarget(float target) {
  isChangeSpeedNow = false;
  TempCurrentSpeed = target;
  TempChngeSpped = target;
}

// Each report replaces the correction before it: the copy runs at its own speed plus one offset,
// never a sum of them. Within one waypoint of the report it runs at its own speed; two or more
// waypoints behind it speeds up, two or more ahead it slows down. The correction ends once the
// distance the copy has gained on its uncorrected speed since the waypoint where it was made
// (TempWaypoint), plus what its remaining speed difference will still gain while it eases back,
// covers the reported gap; ending it only when the gap is closed would overshoot by the slow
// easing's whole tail. The next report, the lap's end or the stop sequence end it earlier.
void WayPointAi::CheckMyWaypoint(int32_t wayNo) {
  if (isComp || !HasLane()) return;
  const int32_t n = WaypointCount();
  int64_t gap = static_cast<int64_t>(wayNo) - point;
  // On a lane that loops, the shorter way round is the gap.
  if (loop && n > 0 && std::llabs(gap) > n / 2) gap -= (gap > 0 ? n : -n);
  if (std::llabs(gap) <= 1) {
    if (isChangeSpeedNow) EndCorrection();
    return;
  }
  gap = std::clamp<int64_t>(gap, -n, n);
  offset_ = gap > 0 ? CatchUp : HoldBack;
  gap_ = static_cast<float>(gap) * spacing();
  gained_ = 0;
  TempWaypoint = point;
  isChangeSpeedNow = true;
  TempChngeSpped = TempCurrentSpeed + offset_;
}

float WayPointAi::correctionToGo() const {
  if (!isChangeSpeedNow) return 0;
  const float made = gained_ + (speed - ownSpeed_) * EaseTime();
  return std::max(0.0f, gap_ > 0 ? gap_ - made : made - gap_);
}

void WayPointAi::EndCorrection() {
  isChangeSpeedNow = false;
  TempChngeSpped = TempCurrentSpeed;
}

void WayPointAi::StopTimeBase(float time) {
  if (isComp || isFinish) return;
  timeSpendDelta = time;
  waypointNoR = point;
  CompleteLap();
}

void WayPointAi::FixedUpdate() {
  if (isStartRound) TimeSpend += engine::Time::fixedDeltaTime();
}

void WayPointAi::Update() {
  if (!HasLane() || aiwen) return;
  const float dt = engine::Time::deltaTime();
  const float now = engine::Time::time();
  if (isChangeSpeedNow && correctionToGo() <= 0) EndCorrection();
  EaseTowards(ownSpeed_, TempCurrentSpeed, ownCarry_, dt);
  Ease(dt);
  if (isChangeSpeedNow) gained_ += (speed - ownSpeed_) * dt;
  Turn(transform(), dt);
  Move(transform(), now);
  switch (AdvanceIfClose(transform(), kSegmentDrop, now, loop)) {
    case Advance::Next:
    case Advance::Looped: SetMap(isComp ? MapEnd : static_cast<float>(point)); break;
    case Advance::End:
      // The end of a lane that does not loop counts as the finish (the race would never end for a
      // rider that missed the line); a copy whose owner left still registers nothing.
      aiwen = true;
      if (!isLeave) CrossFinish();
      break;
    default: break;
  }
}

void WayPointAi::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& object = other.gameObject();
  if (object.CompareTag("Finish")) {
    if (!isLeave && !isComp) CrossFinish();
    return;
  }
  if (HurdleContact::Take(object) == HurdleContact::Kind::None) return;
  if (!HurdleContact::Jumping(anim.get())) HurdleContact::Knock(object, transform().forward());
}

void WayPointAi::CrossFinish() {
  if (isFinish || isComp) return;
  isFinish = true;
  waypointNoR = -10;
  timeSpendDelta = GameManager::Instance().TimeTrailInfo;
  CompleteLap();
}

void WayPointAi::CompleteLap() {
  if (isComp) return;
  isComp = true;
  SetMap(MapEnd);
  gameObject().SendMessage("CompRoundPosi");
  isStartRound = false;
  if (isChangeSpeedNow) EndCorrection();
  const auto& me = GameManager::Instance().MyPlayer;
  if (me && me->IsHost && CompareTag("AiHorse")) AiLapComp().Raise(name_, TimeSpend, timeSpendDelta, waypointNoR);
  stopStep_ = 0;
  StopStep();
}

// The stop after the lap, one step at a time: the playback speed and the target fall in steps
// 1 s, 1 s, 0.5 s and 1.4 s apart, then the horse stands. The steps after the first run where a
// timed routine would resume (after every Update of the frame), without the routine's heap frame.
void WayPointAi::StopStep() {
  auto step = [this](float playback, float target) {
    if (auto* a = anim.get()) a->speed = playback;
    SetTarget(target);
  };
  float wait = 0;
  switch (stopStep_) {
    case 0: step(0.8f, 7), wait = 1; break;
    case 1: step(0.7f, 6), wait = 1; break;
    case 2: step(0.6f, 4), wait = 0.5f; break;
    case 3:
      step(0.8f, 4);
      if (auto* a = anim.get()) a->SetBool("stop", true);
      wait = 1.4f;
      break;
    default:
      stopStep_ = -1;
      SetTarget(0);
      aiwen = true;
      gameObject().SendMessage("LapCompleteNow");
      SetMap(MapEnd);
      return;
  }
  ++stopStep_;
  stopDue_ = engine::World::Current().frameTime().time() + wait;
}

void WayPointAi::LateUpdate() {
  if (stopStep_ > 0 && engine::World::Current().frameTime().time() + 1e-9 >= stopDue_) StopStep();
}

void WayPointAi::SetMap(float value) {
  if (auto* map = MapPosi.get()) map->SetValue(value);
}

}  // namespace game
