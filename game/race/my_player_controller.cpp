/*
 * Builds the field of horses for a race or a training run and drives what the local player sees
 * and presses. Horses are created from templates at their start slots, set up by messages and kept
 * in lists that the start, the ranking and the time trial's stop walk through. shuruKaro sets them
 * running, after which each frame swings the hit needle and runs the clock, while the ranking is
 * redone about once a second. Buttons reach the player's horse as messages, so this class needs no
 * knowledge of its follower.
 */
#include "game/race/my_player_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/application.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_points.hpp"

namespace game {

namespace {
constexpr engine::Color kClockRed{0.95f, 0.22f, 0.18f, 1};
}  // namespace

const engine::MessageTable& MyPlayerController::Messages() const {
  static const engine::MessageTable table{{"shuruKaro", &MyPlayerController::shuruKaro},
                                          {"hit", &MyPlayerController::hit},
                                          {"jump", &MyPlayerController::jump},
                                          {"ChangeCam", &MyPlayerController::ChangeCam}};
  return table;
}

// Types 5 to 9 share the second template and the rest fall back to the first, so an unexpected
// type still gives a valid index: 7 gives 1, 12 gives 0.
int MyPlayerController::TemplateSlot(int32_t type) { return type >= 5 && type <= 9 ? 1 : 0; }

// Needle speed in degrees per second for a draw from 0 to 7; at 300 the needle moves 5 degrees in
// a 1/60 s frame.
float MyPlayerController::PointerSpeedFor(int r) {
  switch (r) {
    case 1: return 100;
    case 2: return 500;
    case 3: return 600;
    case 4: return 350;
    default: return 300;  // 0, 5, 6 and 7: half of the draws
  }
}

// A negative time reads "00 : 00", since the total is held at zero or above.
std::string MyPlayerController::ClockText(float seconds) {
  // Whole seconds are rounded before they are split, so that 119.6 s reads "02 : 00" rather than
  // a minute and sixty seconds.
  const long total = std::max(0L, std::lround(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld : %02ld", total / 60, total % 60);
  return text;
}

void MyPlayerController::Awake() {
  engine::Application::SetTargetFrameRate(60);
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) TrainingSetup();
  if (auto* h = Hurdles.get()) h->SetActive(gm.RoomMode != 2);
  onHit_ = RacingSpeedFactor::onHitBtn().Subscribe([this] { OnHitNow(); });
  offHit_ = RacingSpeedFactor::offHitBtn().Subscribe([this] { OffHitNow(); });
}

// The handlers capture `this`, so they must not outlive the component.
void MyPlayerController::OnDestroy() {
  onHit_.Unsubscribe();
  offHit_.Unsubscribe();
}

void MyPlayerController::Start() {
  GameManager& gm = GameManager::Instance();
  // Only room mode 1 outside training runs against the clock; shuruKaro applies the same test
  // before it lets the clock go.
  const bool clock = gm.RoomMode == 1 && !gm.isTrainingMode;
  if (auto* panel = TimeShow.get()) {
    panel->SetActive(clock);
    if (clock && panel->transform().childCount() > 0)
      TimeShowText = panel->transform().GetChild(0)->gameObject().GetComponent<engine::Text>();
  }
  gm.TrackTimeSpend = 0;
  // Cleared for the new race, because Rank stops updating the player's label once this is set.
  gm.MyFinish = false;
  sound_Script = engine::GameObject::FindWithTag("sound");
}

engine::GameObject* MyPlayerController::Lane(int32_t slot) const {
  auto* parent = wps.get();
  if (!parent || slot < 0 || slot >= parent->transform().childCount()) return nullptr;
  return &parent->transform().GetChild(slot)->gameObject();
}

// Shared by the player's, remote and computer horses. A null result means nothing was created, and
// each caller then returns before touching its lists.
engine::GameObject* MyPlayerController::CreateHorse(const std::array<engine::Ref<engine::GameObject>, Slots>& from,
                                                    int32_t type, int32_t slot) {
  auto* slots = starts.get();
  // The slot comes from the server: one outside the track would put a horse nowhere.
  if (!slots || slot < 0 || slot >= Slots || slot >= slots->transform().childCount() || !Lane(slot)) {
    engine::LogError("start slot " + std::to_string(slot) + " is not on the track; no horse is placed there");
    return nullptr;
  }
  engine::GameObject* tmpl = from[static_cast<size_t>(TemplateSlot(type))].get();
  if (!tmpl) {
    engine::LogError("the race scene has no horse template for type " + std::to_string(type));
    return nullptr;
  }
  const engine::Vector3 at = slots->transform().GetChild(slot)->position();
  // The horse faces along its lane from the start: it waits in its stall looking down the track,
  // not across it.
  engine::Quaternion facing = engine::Quaternion::identity();
  const engine::Transform& lane = Lane(slot)->transform();
  if (lane.childCount() > 1) {
    engine::Vector3 ahead = lane.GetChild(1)->position() - at;
    ahead.y = 0;
    // A waypoint right above or on the start slot gives no direction to look in, so the horse
    // keeps the default facing.
    if (ahead.sqrMagnitude() > 1e-6f) facing = engine::Quaternion::LookRotation(ahead);
  }
  engine::GameObject* horse = engine::Instantiate(*tmpl, at, facing);
  horse->SetActive(true);
  return horse;
}

// Called only for this client's own horse, in a race and in training.
void MyPlayerController::GiveMap(engine::GameObject& horse) {
  if (auto* follower = horse.GetComponent<WayPoints>()) follower->MapPosi = MapPosi;
}

// Training always uses slot 2. The horse goes into meraHorse but not into players_, so Rank does
// not place it, and shuruKaro starts it after a fixed delay instead of a call from the race logic.
void MyPlayerController::TrainingSetup() {
  if (auto* panel = TimeShow.get()) panel->SetActive(false);
  const int32_t type = Preferences::Instance().ItemSelected();
  engine::GameObject* horse = CreateHorse(horses, type, 2);
  if (!horse) return;
  meraHorse = horse;
  GiveMap(*horse);
  horse->SendMessage("AssignSkin", type);
  // The camera is given the horse's first child as its target, not the root, so the order of the
  // template's children matters.
  if (horse->transform().childCount() > 0)
    gameObject().SendMessage("setTar", &horse->transform().GetChild(0)->gameObject());
  horse->SendMessage("swp", Lane(2));
  // Training gives the horse the main camera too, so that its finish hands over to the orbit camera
  // as a race does.
  if (auto* cam = GetComponent<engine::Camera>()) horse->SendMessage("AssignMainCam", cam);
  if (auto* ui = uiCont_script.get()) ui->SendMessage("StartTimer");
  Invoke("shuruKaro", TrainingStartDelay);
}

void MyPlayerController::InstantiateMyHorse(const game::Player& pl) {
  engine::GameObject* horse = CreateHorse(horses, pl.TypeNo, pl.posi);
  if (!horse) return;
  meraHorse = horse;
  GiveMap(*horse);
  horse->SendMessage("AssignSkin", pl.TypeNo);
  if (horse->transform().childCount() > 0)
    gameObject().SendMessage("setTar", &horse->transform().GetChild(0)->gameObject());
  horse->SendMessage("swp", Lane(pl.posi));
  horse->SendMessage("ClientId", pl.Id);
  // Rank finds the horse whose position goes on the label by this tag.
  horse->SetTag("myPlayer");
  // players_ is the field that gets ranked; meraHorse and otherHorse are what shuruKaro starts. A
  // horse has to be in both groups to race and be placed.
  players_.emplace_back(horse);
  Player = horse;
  if (auto* cam = GetComponent<engine::Camera>()) horse->SendMessage("AssignMainCam", cam);
}

// Gets neither the map nor the camera, and no "AiHorse" tag, so StopHorsesTimer passes it over.
void MyPlayerController::InstantiateOtherHorse(const game::Player& pl) {
  engine::GameObject* horse = CreateHorse(OtherPlayerHorses, pl.TypeNo, pl.posi);
  if (!horse) return;
  horse->SendMessage("AssignSkin", pl.TypeNo);
  horse->SendMessage("swp", Lane(pl.posi));
  horse->SendMessage("ClientId", pl.Id);
  players_.emplace_back(horse);
  otherHorse.emplace_back(horse);
}

void MyPlayerController::InstantiateAiHorese(int32_t posi, const std::string& Ainame, int32_t type) {
  engine::GameObject* horse = CreateHorse(AiHorses, type, posi);
  if (!horse) return;
  // Type 0 keeps the template's look and the follower's default speed.
  if (type != 0) horse->SendMessage("AssignSkin", type);
  // The tag lets StopHorsesTimer tell computer riders from remote players, as both are in
  // otherHorse.
  horse->SetTag("AiHorse");
  horse->SendMessage("swp", Lane(posi));
  horse->SendMessage("AssignAiName", Ainame);
  otherHorse.emplace_back(horse);
  players_.emplace_back(horse);
}

// Starts the horses placed so far, so the whole field must exist before this call. Each horse gets
// the three messages in the same order.
void MyPlayerController::shuruKaro() {
  auto start = [](engine::GameObject* h) {
    h->SendMessage("run");
    h->SendMessage("resume");
    h->SendMessage("StarRaceTimer");
  };
  if (auto* me = meraHorse.get()) start(me);
  for (auto& h : otherHorse)
    if (auto* o = h.get()) start(o);
  const GameManager& gm = GameManager::Instance();
  if (gm.RoomMode == 1 && !gm.isTrainingMode) isTimer = true;
}

void MyPlayerController::Update() {
  const float dt = engine::Time::deltaTime();
  // While hiti is set the needle stands still, but the clock goes on.
  if (!hiti) SwingNeedle(dt);
  if (isTimer) RunClock(dt);
}

void MyPlayerController::SwingNeedle(float dt) {
  auto* needle = sui.get();
  if (!needle) return;
  const engine::Vector3 e = needle->transform().localEulerAngles();
  // Angles come back as 0 to 360, so 350 is read as -10; the limits on either side can then be
  // compared directly.
  angle_z = e.z > 180 ? e.z - 360 : e.z;
  const float step = dt * changePointerSpeed;
  if (suiDir) {
    angle_z += step;
    // The direction turns only after the limit is passed, so the needle may overshoot by up to one
    // frame's step before it swings back.
    if (angle_z > NeedleTurn) suiDir = false;
  } else {
    angle_z -= step;
    if (angle_z < -NeedleTurn) suiDir = true;
  }
  needle->transform().SetEulerAngles({e.x, e.y, std::clamp(angle_z, -90.0f, 90.0f)});
}

// The button may have a second button as its first child, and the two are switched together.
void MyPlayerController::SetHitButtons(bool on) {
  auto* button = hitBtn.get();
  if (!button) return;
  button->interactable = on;
  if (button->transform().childCount() > 0)
    if (auto* inner = button->transform().GetChild(0)->gameObject().GetComponent<engine::Button>())
      inner->interactable = on;
}

void MyPlayerController::hit() {
  if (auto* button = hitBtn.get()) button->interactable = false;
  // Stops the needle, so the angle sent to the horse is the last one SwingNeedle worked out.
  // OnHitNow sets it moving again.
  hiti = true;
  if (auto* me = meraHorse.get()) me->SendMessage("hit", angle_z);
}

void MyPlayerController::OffHitNow() {
  SetHitButtons(false);
  hiti = true;
}

void MyPlayerController::OnHitNow() {
  SetHitButtons(true);
  hiti = false;
  // Both ends of the range are included, giving eight equally likely draws and a new needle speed
  // for each hit.
  changePointerSpeed = PointerSpeedFor(std::uniform_int_distribution<int>(0, 7)(rng));
}

void MyPlayerController::jump() {
  if (auto* me = meraHorse.get()) me->SendMessage("JumpCall");
}

// Cycles main, front and back view through the values 0, 1, -1 and 0 again. The main camera is off
// during both horse views and comes back on the last step.
void MyPlayerController::ChangeCam() {
  auto* cam = GetComponent<engine::Camera>();
  auto* me = meraHorse.get();
  if (CamVal == 0) {
    CamVal = 1;
    if (cam) cam->SetEnabled(false);
    if (me) me->SendMessage("OnFrontCam");
  } else if (CamVal == 1) {
    CamVal = -1;
    if (me) me->SendMessage("OnBackCam");
  } else {
    CamVal = 0;
    if (cam) cam->SetEnabled(true);
    if (me) me->SendMessage("OffBackCam");
  }
}

// The timer counts down from 1 and has to fall below zero before the next ranking, which spares
// the pairwise comparison in Rank on most frames.
void MyPlayerController::LateUpdate() {
  // Real time: the positions keep coming while the game's clock is paused.
  if (timer_ < 0) {
    timer_ = 1;
    Rank();
  } else {
    timer_ -= engine::Time::unscaledDeltaTime();
  }
}

void MyPlayerController::EndOfRun() {
  // Freezes the position label; Rank goes on placing the horses themselves.
  isRank = true;
  // The position panel goes with its label, and the time trial's clock with it: both are drawn
  // above the result board that comes next. The clock goes on counting for the field.
  if (auto* text = RankText.get()) {
    engine::Transform* panel = text->transform().parent();
    (panel ? panel->gameObject() : text->gameObject()).SetActive(false);
  }
  if (auto* clock = TimeShow.get()) clock->SetActive(false);
}

// Compares each horse with the whole field: it starts at last place and moves up one for each
// horse it beats.
void MyPlayerController::Rank() {
  const bool myFinish = GameManager::Instance().MyFinish;
  const int32_t n = static_cast<int32_t>(players_.size());
  for (auto& hi : players_) {
    auto* horse = hi.get();
    auto* mine = horse ? horse->GetComponent<PosiPointInfo>() : nullptr;
    if (!mine) continue;
    int32_t rank = n;
    for (auto& hj : players_) {
      auto* other = hj.get() ? hj->GetComponent<PosiPointInfo>() : nullptr;
      if (!other) continue;
      // More points win, and equal points go to the earlier time stamp. With A 40 points at 12 s,
      // B 40 at 13 s and C 35, A beats two and is 1st, B beats one and is 2nd, C is 3rd. Two
      // horses equal in both beat neither each other nor themselves, so they share the lower
      // place.
      const bool beats =
          other->points_ < mine->points_ || (other->points_ == mine->points_ && mine->timeStamp_ < other->timeStamp_);
      if (beats && rank > 0) --rank;
    }
    if (horse->CompareTag("myPlayer") && !myFinish && !isRank)
      if (auto* text = RankText.get()) text->text = std::to_string(rank);
    mine->SetPosition(rank);
  }
}

void MyPlayerController::RunClock(float dt) {
  GameManager& gm = GameManager::Instance();
  // The race ends once less than one second is left. This is tested before the subtraction, so the
  // final zero appears a frame after the limit is crossed, and clearing isTimer keeps the stop
  // from running twice.
  if (Trali_timer < 1) {
    isTimer = false;
    if (auto* text = TimeShowText.get()) text->text = "00 : 00";
    StopHorsesTimer(gm.TimeTrailInfo);
    if (auto* s = sound_Script.get()) s->SendMessage("StopTimerCount");
    return;
  }
  Trali_timer -= dt;
  // isTimeLess makes the warning sound and the red colour a single event rather than one per
  // frame.
  if (Trali_timer < 11 && !isTimeLess) {
    isTimeLess = true;
    if (auto* s = sound_Script.get()) s->SendMessage("TimerCountSound");
    if (auto* text = TimeShowText.get()) text->color = kClockRed;
  }
  if (auto* text = TimeShowText.get()) text->text = ClockText(Trali_timer);
  // Adds up the time actually raced, which is what the horses are given when the clock stops them.
  gm.TimeTrailInfo += dt;
}

// The finish object is switched off before any horse is told to stop. Of the other horses only
// computer riders get the message.
void MyPlayerController::StopHorsesTimer(float time) {
  if (GameManager::Instance().RoomMode != 1) return;
  if (auto* finish = FinishObj.get()) finish->SetActive(false);
  if (auto* me = meraHorse.get()) me->SendMessage("StopTimeBase", time);
  for (auto& h : otherHorse)
    if (auto* o = h.get(); o && o->CompareTag("AiHorse")) o->SendMessage("StopTimeBase", time);
}

}  // namespace game
