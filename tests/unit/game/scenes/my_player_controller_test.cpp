// The player's horse controller on a small track of its own: five short lanes and start slots,
// horse templates that record what they are told, a needle, the hit button and the clock panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/race/posi_point_info.hpp"
#include "game/race/racing_speed_factor.hpp"

namespace {

// A member of the room: id, name, start slot and horse type.
game::Player Rider(uint32_t id, const char* name, int32_t slot, int32_t type) {
  game::Player p;
  p.Id = id;
  p.Name = name;
  p.posi = slot;
  p.TypeNo = type;
  return p;
}

using engine::GameObject;
using game::GameManager;
using game::MyPlayerController;

// What a horse is told, in order ("name" or "name arg").
struct Told : engine::Component {
  // Holds everything heard since the horse was made, spawn messages included, so a test on a later
  // event counts one message or takes the tail of the list.
  std::vector<std::string> heard;
  void Say(const std::string& s) { heard.push_back(s); }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& h : heard) n += h == s;
    return n;
  }
  void run() { Say("run"); }
  void resume() { Say("resume"); }
  void StarRaceTimer() { Say("StarRaceTimer"); }
  void swp(GameObject* lane) { Say("swp " + (lane ? lane->name() : std::string("none"))); }
  void ClientId(uint32_t id) { Say("ClientId " + std::to_string(id)); }
  // The argument is dropped: the record shows that the message came and when, not which camera it
  // carried.
  void AssignMainCam(engine::Camera*) { Say("AssignMainCam"); }
  void AssignAiName(std::string n) { Say("AssignAiName " + n); }
  void AssignSkin(int32_t t) { Say("AssignSkin " + std::to_string(t)); }
  void StopTimeBase(float) { Say("StopTimeBase"); }
  // The cast cuts toward zero, so 12.9 is recorded as "hit 12" and -12.9 as "hit -12". An expected
  // string has to be made with the same cast.
  void hit(float a) { Say("hit " + std::to_string(static_cast<int>(a))); }
  void JumpCall() { Say("JumpCall"); }
  void OnFrontCam() { Say("OnFrontCam"); }
  void OnBackCam() { Say("OnBackCam"); }
  void OffBackCam() { Say("OffBackCam"); }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable t{{"run", &Told::run},
                                        {"resume", &Told::resume},
                                        {"StarRaceTimer", &Told::StarRaceTimer},
                                        {"swp", &Told::swp},
                                        {"ClientId", &Told::ClientId},
                                        {"AssignMainCam", &Told::AssignMainCam},
                                        {"AssignAiName", &Told::AssignAiName},
                                        {"AssignSkin", &Told::AssignSkin},
                                        {"StopTimeBase", &Told::StopTimeBase},
                                        {"hit", &Told::hit},
                                        {"JumpCall", &Told::JumpCall},
                                        {"OnFrontCam", &Told::OnFrontCam},
                                        {"OnBackCam", &Told::OnBackCam},
                                        {"OffBackCam", &Told::OffBackCam}};
    return t;
  }
};

// The follow camera's side of "setTar".
struct Follow : engine::Component {
  GameObject* target = nullptr;
  void setTar(GameObject* o) { target = o; }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable t{{"setTar", &Follow::setTar}};
    return t;
  }
};

// Builds a small scene around one controller and leaves each test to spawn horses and move time
// on. Build has to run first, because the pointers are null until then; they do not own what they
// point to.
class ControllerTest : public ::testing::Test {
 protected:
  // The world comes first because scope and log are built from it. Members are destroyed in
  // reverse order, so both are gone before the world is.
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};
  GameObject* camera = nullptr;
  MyPlayerController* c = nullptr;
  GameObject* wps = nullptr;
  engine::Button* hitBtn = nullptr;
  engine::Button* hitInner = nullptr;
  engine::Text* rank = nullptr;
  engine::Text* clock = nullptr;
  GameObject* finish = nullptr;

  // The template is switched off before its components go on, so it serves only as a source for
  // copies. CamTarget is its first child, which the slot test reads back with GetChild(0).
  GameObject* Template(const std::string& name, const std::string& tag = "Untagged") {
    auto* t = GameObject::Create(name);
    t->SetActive(false);
    t->SetTag(tag);
    GameObject::Create("CamTarget", &t->transform());
    t->AddComponent<Told>();
    t->AddComponent<game::PosiPointInfo>();
    return t;
  }

  // Builds the controller's scene; `mode` is the room mode, `training` the training flag.
  void Build(uint8_t mode = 0, bool training = false) {
    GameManager& gm = GameManager::Instance();
    gm.RoomMode = mode;
    gm.isTrainingMode = training;
    gm.TimeTrailInfo = 0;
    wps = GameObject::Create("wps");
    auto* starts = GameObject::Create("starts");
    for (int i = 0; i < 5; ++i) {
      // Lane i and start slot i share x = 3 * i, so slot 2 is at x = 6, the value the slot and
      // training tests expect. Each lane has waypoints at z = 0, 4 and 8.
      auto* lane = GameObject::Create("Lane" + std::to_string(i), &wps->transform());
      for (int k = 0; k < 3; ++k)
        GameObject::Create("wp", &lane->transform())->transform().SetPosition({3.0f * i, 0, 4.0f * k});
      GameObject::Create("Start" + std::to_string(i), &starts->transform())->transform().SetPosition({3.0f * i, 0, 0});
    }
    auto* buttonObject = GameObject::Create("Hit");
    hitBtn = buttonObject->AddComponent<engine::Button>();
    hitInner = GameObject::Create("Inner", &buttonObject->transform())->AddComponent<engine::Button>();
    rank = GameObject::Create("Rank")->AddComponent<engine::Text>();
    auto* panel = GameObject::Create("TimeShow");
    clock = GameObject::Create("ClockText", &panel->transform())->AddComponent<engine::Text>();
    finish = GameObject::Create("Finish");

    camera = GameObject::Create("Main Camera");
    // The camera object stays off while the controller's references are filled in and goes on
    // after the last of them, so start-up does not meet half-filled fields.
    camera->SetActive(false);
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<Follow>();
    c = camera->AddComponent<MyPlayerController>();
    c->horses[0] = Template("own0", "myPlayer");
    c->horses[1] = Template("own1", "myPlayer");
    c->OtherPlayerHorses[0] = Template("other0", "OtherHorse");
    c->OtherPlayerHorses[1] = Template("other1", "OtherHorse");
    // The computer templates keep the default "Untagged", so the "AiHorse" tag the slot test finds
    // on Rusty has to be set at spawn.
    c->AiHorses[0] = Template("ai0");
    c->AiHorses[1] = Template("ai1");
    c->wps = wps;
    c->starts = starts;
    c->sui = GameObject::Create("sui");
    c->hitBtn = hitBtn;
    c->TimeShow = panel;
    c->RankText = rank;
    c->FinishObj = finish;
    camera->SetActive(true);
    // This frame lets start-up finish: in training the player's horse is already there when Build
    // returns.
    world.RunFrame();
  }

  static Told& TellsOf(GameObject* h) { return *h->GetComponent<Told>(); }
  static game::PosiPointInfo& Progress(GameObject* h) { return *h->GetComponent<game::PosiPointInfo>(); }
};

TEST(ControllerTables, TemplateSlotAndNeedleSpeed) {
  // The cases sit on the edges: 4 and 5 straddle the change to the second template, 9 and 10 the
  // change back, and -1 also gives slot 0.
  const struct {
    int32_t type;
    int slot;
  } slots[] = {{0, 0}, {4, 0}, {5, 1}, {7, 1}, {9, 1}, {10, 0}, {11, 0}, {-1, 0}};
  for (auto s : slots) EXPECT_EQ(MyPlayerController::TemplateSlot(s.type), s.slot) << "type " << s.type;
  const float speeds[] = {300, 100, 500, 600, 350, 300, 300, 300};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(MyPlayerController::PointerSpeedFor(r), speeds[r]) << "draw " << r;
}

TEST(ControllerTables, ClockTextNeverShowsSixtySeconds) {
  // The time is rounded to a whole second before it is split. 119.6 becomes 120, which is 2
  // minutes and 0 seconds; splitting first would leave 59.6 seconds to round up to "01 : 60".
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{139.98f, "02 : 20"}, {139.0f, "02 : 19"}, {119.6f, "02 : 00"},
               {59.5f, "01 : 00"},   {10.4f, "00 : 10"},  {0.3f, "00 : 00"}};
  for (auto k : cases) EXPECT_EQ(MyPlayerController::ClockText(k.seconds), k.text) << k.seconds;
}

TEST_F(ControllerTest, NeedleReadsWrappedAnglesAndTurnsAtTheEnds) {
  Build();
  c->changePointerSpeed = 600;  // 10 degrees a frame at 60 per second
  c->sui->transform().SetLocalEulerAngles({0, 0, 350});
  c->suiDir = false;
  world.RunFrame();
  EXPECT_NEAR(c->angle_z, -20, 0.1f) << "350 degrees is -10, then one step down";

  c->sui->transform().SetLocalEulerAngles({0, 0, 80});
  c->suiDir = true;
  // At 60 frames a second this is 12 degrees a frame, so 80 goes to 92, past the end at 90.
  // angle_z keeps the overshoot and the direction flips, while the drawn rotation is held at 90.
  c->changePointerSpeed = 12 * 60;
  world.RunFrame();
  EXPECT_NEAR(c->angle_z, 92, 0.1f);
  EXPECT_FALSE(c->suiDir);
  float drawn = c->sui->transform().localEulerAngles().z;
  EXPECT_NEAR(drawn, 90, 0.1f) << "the needle is drawn at the end of the dial";
}

TEST_F(ControllerTest, HorsesGoToTheirSlotsWithTheirLanesAndOwners) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 3));
  c->InstantiateOtherHorse(Rider(8, "ann", 0, 6));
  c->InstantiateAiHorese(1, "Rusty", 0);
  c->InstantiateAiHorese(4, "Comet", 9);
  c->InstantiateAiHorese(5, "Nowhere", 1);  // a slot off the track
  c->InstantiateAiHorese(-1, "Nowhere", 1);
  // Four riders are accepted and the player's own horse is held in meraHorse, so otherHorse has
  // one fewer. Slots 5 and -1 lie outside the five lanes and add to neither list.
  ASSERT_EQ(c->players_.size(), 4u);
  ASSERT_EQ(c->otherHorse.size(), 3u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "start slot 5"));

  GameObject* me = c->meraHorse.get();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->tag(), "myPlayer");
  EXPECT_EQ(me->transform().position().x, 6);
  // Comparing the whole list checks the order and also that nothing else was said. The lists
  // differ by owner: here the player's horse is given the camera, and Rusty further down gets a
  // name in place of a client id.
  EXPECT_EQ(TellsOf(me).heard, (std::vector<std::string>{"AssignSkin 3", "swp Lane2", "ClientId 7", "AssignMainCam"}));
  EXPECT_EQ(camera->GetComponent<Follow>()->target, &me->transform().GetChild(0)->gameObject());

  GameObject* other = c->otherHorse[0].get();
  EXPECT_EQ(TellsOf(other).heard, (std::vector<std::string>{"AssignSkin 6", "swp Lane0", "ClientId 8"}));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // a copy's name may carry a suffix.
  EXPECT_EQ(other->name().rfind("other1", 0), 0u) << "type 6 uses the second template";
  GameObject* rusty = c->otherHorse[1].get();
  EXPECT_EQ(rusty->tag(), "AiHorse");
  EXPECT_EQ(TellsOf(rusty).heard, (std::vector<std::string>{"swp Lane1", "AssignAiName Rusty"}))
      << "type 0 keeps the template's look";
  EXPECT_EQ(TellsOf(c->otherHorse[2].get()).Count("AssignSkin 9"), 1);
}

TEST_F(ControllerTest, StartRunsEveryLiveHorseInOrder) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  c->InstantiateAiHorese(1, "Rusty", 0);
  c->InstantiateAiHorese(3, "Gone", 0);
  // The frame that follows lets the removal take effect, so shuruKaro runs with one horse gone and
  // still has to start the rest.
  engine::Destroy(c->otherHorse[1].get());
  world.RunFrame();
  c->shuruKaro();
  const std::vector<std::string> start{"run", "resume", "StarRaceTimer"};
  // The spawn messages come first in the list, so only its last three entries are compared. The
  // list must hold at least three, or the iterator would lie before its beginning.
  auto tail = [](const Told& t) { return std::vector<std::string>(t.heard.end() - 3, t.heard.end()); };
  EXPECT_EQ(tail(TellsOf(c->meraHorse.get())), start);
  EXPECT_EQ(tail(TellsOf(c->otherHorse[0].get())), start);
  EXPECT_FALSE(c->isTimer) << "no clock outside the time trial";
}

TEST_F(ControllerTest, RankingOrdersByMarkerThenByTimeAndTiesShareTheWorsePlace) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  c->InstantiateAiHorese(0, "A", 0);
  c->InstantiateAiHorese(1, "B", 0);
  c->InstantiateAiHorese(3, "C", 0);
  auto set = [&](GameObject* h, int32_t pts, float at) {
    Progress(h).points_ = pts;
    Progress(h).timeStamp_ = at;
  };
  GameObject* me = c->meraHorse.get();
  set(me, 12, 5.0f);
  set(c->otherHorse[0].get(), 12, 4.0f);  // same marker, earlier
  set(c->otherHorse[1].get(), 20, 9.0f);  // further on
  set(c->otherHorse[2].get(), 3, 1.0f);
  // B leads with 20. A and the player are level on 12, and A's earlier 4.0 puts it ahead of 5.0. C
  // is last on 3 although its time, 1.0, is the earliest: time counts only between equal markers.
  c->Rank();
  EXPECT_EQ(Progress(c->otherHorse[1].get()).position_, 1);
  EXPECT_EQ(Progress(c->otherHorse[0].get()).position_, 2);
  EXPECT_EQ(Progress(me).position_, 3);
  EXPECT_EQ(rank->text, "3");
  EXPECT_EQ(Progress(c->otherHorse[2].get()).position_, 4);

  set(me, 12, 4.0f);  // now level in marker and time
  // B is still first; A and the player now both take 3 and no horse takes 2.
  c->Rank();
  EXPECT_EQ(Progress(me).position_, 3);
  EXPECT_EQ(Progress(c->otherHorse[0].get()).position_, 3);

  // The 30 points set next put the player ahead of B's 20, so position_ moves to 1 while the text
  // keeps the 3 from before.
  GameManager::Instance().MyFinish = true;
  set(me, 30, 20.0f);
  c->Rank();
  EXPECT_EQ(Progress(me).position_, 1);
  EXPECT_EQ(rank->text, "3") << "the position text stays once the player's lap is complete";
}

TEST_F(ControllerTest, PositionsComeOnceASecondOfRealTimeAlsoWhenTheGameIsPaused) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  c->InstantiateAiHorese(0, "A", 0);
  Progress(c->otherHorse[0].get()).points_ = 5;
  world.RunFrames(2);
  EXPECT_EQ(rank->text, "2") << "the first positions come at once";
  Progress(c->meraHorse.get()).points_ = 9;
  engine::Time::SetTimeScale(0);
  // At time scale 0 the frames still pass in real time. Thirty of them are half a second, so the
  // text holds; thirty-five more bring it to 65, just over a second, and the player's 9 against 5
  // shows.
  world.RunFrames(30);
  EXPECT_EQ(rank->text, "2") << "not again before a second of real time";
  world.RunFrames(35);
  EXPECT_EQ(rank->text, "1");
  engine::Time::SetTimeScale(1);
}

TEST_F(ControllerTest, TimeTrialClockCountsDownTurnsRedAndStopsTheFieldOnce) {
  Build(1);
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  c->InstantiateOtherHorse(Rider(8, "ann", 0, 0));
  c->InstantiateAiHorese(1, "A", 0);
  EXPECT_TRUE(c->TimeShow->activeSelf());
  c->shuruKaro();
  world.RunFrame();
  EXPECT_EQ(clock->text, "02 : 20");
  world.RunFor(1);
  EXPECT_EQ(clock->text, "02 : 19");
  const engine::Color white = clock->color;
  // The clock starts at 140 s. With the second already run this makes 128.5, leaving 11.5; the
  // next 0.6 leaves 10.9, and the 12 after that run it out.
  world.RunFor(127.5);
  EXPECT_EQ(clock->color, white) << "still above 11 s";
  world.RunFor(0.6);
  EXPECT_NE(clock->color, white) << "red below 11 s";
  world.RunFor(12);
  EXPECT_EQ(clock->text, "00 : 00");
  EXPECT_FALSE(c->isTimer);
  EXPECT_FALSE(finish->activeSelf());
  // Running on past zero shows that the stop is sent once and not again in each frame.
  world.RunFor(2);
  EXPECT_EQ(TellsOf(c->meraHorse.get()).Count("StopTimeBase"), 1);
  EXPECT_EQ(TellsOf(c->otherHorse[1].get()).Count("StopTimeBase"), 1);
  // otherHorse keeps spawn order, so index 0 is the other player's horse and index 1 the
  // computer's.
  EXPECT_EQ(TellsOf(c->otherHorse[0].get()).Count("StopTimeBase"), 0) << "other players' horses run on";
  EXPECT_NEAR(GameManager::Instance().TimeTrailInfo, 139.0, 0.1);
  // The run's end takes the clock away with the position: the result board comes over them.
  c->EndOfRun();
  EXPECT_FALSE(c->TimeShow->activeSelf());
}

TEST_F(ControllerTest, TrainingRidesAloneWithoutClockOrPosition) {
  game::Preferences::Instance().SetItemSelected(7);
  rank = nullptr;
  Build(1, true);
  GameObject* me = c->meraHorse.get();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->name().rfind("own1", 0), 0u);
  EXPECT_EQ(me->transform().position().x, 6) << "start slot 2";
  EXPECT_TRUE(c->players_.empty());
  EXPECT_FALSE(c->TimeShow->activeSelf());
  c->RankText->text = "untouched";
  // The start comes four seconds in: at 3.9 s "run" has not been said, and at 4.1 s it has come
  // once.
  world.RunFor(3.9);
  EXPECT_EQ(TellsOf(me).Count("run"), 0);
  world.RunFor(0.2);
  EXPECT_EQ(TellsOf(me).Count("run"), 1);
  c->StopHorsesTimer(5);  // not a time trial outside a room: the clock never runs
  world.RunFor(150);
  EXPECT_FALSE(c->isTimer);
  EXPECT_EQ(c->RankText->text, "untouched");
  EXPECT_EQ(TellsOf(me).Count("ClientId 0"), 0);
}

TEST_F(ControllerTest, HitFreezesTheNeedleAndTheGaugeEventsLockAndFreeBothButtons) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  world.RunFrames(3);
  c->hit();
  EXPECT_TRUE(c->hiti);
  EXPECT_FALSE(hitBtn->interactable);
  // angle_z is read after hit(), yet it matches the value sent, because the needle stands still
  // from that call on.
  EXPECT_EQ(TellsOf(c->meraHorse.get()).Count("hit " + std::to_string(static_cast<int>(c->angle_z))), 1);
  const float frozen = c->angle_z;
  world.RunFrames(5);
  EXPECT_EQ(c->angle_z, frozen);

  // hiti moves with both events: onHitBtn clears it and offHitBtn sets it, so a locked button also
  // means a still needle.
  game::RacingSpeedFactor::onHitBtn().Raise();
  EXPECT_FALSE(c->hiti);
  EXPECT_TRUE(hitBtn->interactable);
  EXPECT_TRUE(hitInner->interactable);
  game::RacingSpeedFactor::offHitBtn().Raise();
  EXPECT_TRUE(c->hiti);
  EXPECT_FALSE(hitBtn->interactable);
  EXPECT_FALSE(hitInner->interactable);
}

TEST_F(ControllerTest, ThreeCameraPressesReturnToTheFollowCamera) {
  Build();
  c->InstantiateMyHorse(Rider(7, "me", 2, 0));
  auto* cam = camera->GetComponent<engine::Camera>();
  // Each press moves on to the next of three views. The first switches the main camera off, and
  // the third switches it on again and brings CamVal back to 0, so the cycle can repeat.
  c->ChangeCam();
  EXPECT_FALSE(cam->enabled());
  c->ChangeCam();
  c->ChangeCam();
  EXPECT_TRUE(cam->enabled());
  EXPECT_EQ(c->CamVal, 0);
  const auto& heard = TellsOf(c->meraHorse.get()).heard;
  EXPECT_EQ(std::vector<std::string>(heard.end() - 3, heard.end()),
            (std::vector<std::string>{"OnFrontCam", "OnBackCam", "OffBackCam"}));
}

}  // namespace
