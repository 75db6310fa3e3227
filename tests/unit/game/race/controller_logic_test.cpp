#include "game/race/controller_logic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object_api.hpp"
#include "engine/core/time.hpp"
#include "game/menus/horse_types.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/rematch.hpp"
#include "game/scenes/race_track_shape.hpp"
#include "net/login_subjects.hpp"
#include "net/race_rules.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_subjects.hpp"
#include "tests/unit/game/race/race_hud_fixture.hpp"

namespace {

using game::ControllerLogic;
using game::GameManager;
using game::RacingManager;
using net::Rank;
using S = net::RacingSubjects;
using racetest::RaceHudTest;
using Tags = std::vector<uint16_t>;

std::vector<std::string> Names(const std::vector<Rank>& list) {
  std::vector<std::string> out;
  for (const Rank& r : list) out.push_back(r.Name);
  return out;
}

TEST(ResultSorts, OrdersAndTies) {
  auto rank = [](const std::string& name, float time, int32_t way) {
    Rank r;
    r.Name = name;
    r.TrackTimeSpend = time;
    r.WayPointCross = way;
    return r;
  };
  std::vector<Rank> ties = {rank("A", 20, 0), rank("B", 20, 0), rank("C", 10, 0)};
  ControllerLogic::SortInTimTrack(ties);
  EXPECT_EQ(Names(ties), (std::vector<std::string>{"C", "B", "A"}));  // the exchange sort swaps A and B

  std::vector<Rank> ways = {rank("A", 0, 3), rank("B", 0, 9), rank("C", 0, 3), rank("D", 0, 12)};
  ControllerLogic::SortInWaypointNo(ways);
  EXPECT_EQ(Names(ways), (std::vector<std::string>{"D", "B", "C", "A"}));  // A and C swapped on the way

  // Time trial's final board: finishers by time, then the rest by how far they got; the list
  // received is left alone.
  const std::vector<Rank> final = {rank("A", 50, Rank::FinishedWayPoint), rank("B", 140, 7),
                                   rank("C", 40, Rank::FinishedWayPoint), rank("D", 140, 12)};
  EXPECT_EQ(Names(ControllerLogic::SorList(final)), (std::vector<std::string>{"C", "A", "D", "B"}));
  EXPECT_EQ(Names(final), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// The server refuses results faster than its copy of the race data allows: a track made longer,
// a horse made faster or a gauge boost made bigger here without it would have honest riders refused.
TEST(ResultSorts, TheServersRaceDataIsTheScenes) {
  EXPECT_EQ(game::RaceTrackShape::RaceDistance, net::RaceRules::RaceDistance);
  for (int32_t type = 0; type < game::HorseTypes::Count; ++type)
    EXPECT_LE(game::HorseTypes::SpeedVariation(type), net::RaceRules::FastestBaseSpeed) << "type " << type;
  EXPECT_EQ(game::RacingSpeedFactor::BoostLasts, net::RaceRules::GaugeCycle);
  EXPECT_EQ(game::RacingSpeedFactor::PenaltyLasts, net::RaceRules::HurdlePenalty);
}

// Start slots: members bring theirs, computer riders take the lowest free one.
TEST_F(RaceHudTest, ComputerRidersTakeTheFreeSlots) {
  struct Case {
    std::vector<int32_t> members;
    int riders;
    std::vector<std::string> placed;
  };
  const Case cases[] = {
      {{0, 2}, 3, {"my 0", "other 2", "ai 1 R1", "ai 3 R2", "ai 4 R3"}},
      {{0, 1, 2, 3, 4}, 2, {"my 0", "other 1", "other 2", "other 3", "other 4"}},
      // A slot the track does not have places no horse and takes no slot.
      {{0, 9}, 2, {"my 0", "ai 1 R1", "ai 2 R2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.members));
    game::PlayerInfo::_playerListings().clear();
    for (size_t i = 0; i < c.members.size(); ++i) Member(i == 0 ? racetest::kMyId : 100 + i, c.members[i]);
    Scene();
    for (int r = 1; r <= c.riders; ++r) RacingManager::onAiReceive().Raise("R" + std::to_string(r), 0);
    EXPECT_EQ(horses->calls, c.placed);
    engine::Destroy(&horses->gameObject());
    engine::Destroy(&logic->gameObject());
    engine::Destroy(canvas);
    world.RunFrame();
  }
}

TEST_F(RaceHudTest, LeavingFreesTheSlotAndTheHorse) {
  Member(racetest::kMyId, 0);
  Member(30, 3);
  Member(40, 8);  // no slot of the track
  Scene();
  auto* other = engine::GameObject::Create("horse30");
  other->AddComponent<game::RacingSpeedFactor>()->id = 30;
  auto* computer = engine::GameObject::Create("computer");  // no speed component
  horses->players_ = {computer, other};

  game::RoomManager::onPlayerLeft().Raise(40, 0);  // frees nobody else's slot
  game::RoomManager::onPlayerLeft().Raise(30, 0);
  EXPECT_EQ(logic->PlPosiList, (std::vector<int32_t>{0}));
  ASSERT_EQ(horses->players_.size(), 1u);
  EXPECT_EQ(horses->players_[0].get(), computer);
  game::RoomManager::onPlayerLeft().Raise(55, 0);  // never placed: nothing changes
  RacingManager::onAiReceive().Raise("Late0001", 0);
  EXPECT_EQ(horses->calls.back(), "ai 1 Late0001");
  RacingManager::onAiReceive().Raise("Late0002", 0);
  EXPECT_EQ(horses->calls.back(), "ai 2 Late0002");
  RacingManager::onAiReceive().Raise("Late0003", 0);
  EXPECT_EQ(horses->calls.back(), "ai 3 Late0003");
}

// The host waits 10 s for members, asks for computer riders, and starts 3 s later; the start
// charges the fee once and runs the countdown, and the horses go 3 s into it.
TEST_F(RaceHudTest, HostStartsAndCountdownRuns) {
  Connect();
  game::RoomManager::IsHost() = true;
  Member(racetest::kMyId, 0);
  Scene();
  const double t0 = world.frameTime().time();
  RunTo(t0 + 9.9);
  EXPECT_TRUE(Requests().empty());
  RunTo(t0 + 10.1);
  EXPECT_EQ(Requests(), Tags{S::AiGenrate});
  RunTo(t0 + 13.1);
  EXPECT_EQ(Requests(), Tags{S::StartRace});

  const double s = world.frameTime().time();
  RacingManager::onStartRace().Raise();
  RacingManager::onStartRace().Raise();  // a repeated start changes nothing
  auto& gm = GameManager::Instance();
  EXPECT_EQ(gm.RacePrice, 5000);
  EXPECT_EQ(gm.Mycash, 9000);
  EXPECT_EQ(Requests(), Tags{net::LoginSubjects::UpdateCash});
  EXPECT_FALSE(ui->WaitTextObj->activeSelf());
  // Which countdown image is up at each moment, and when the controls come (each wait ends on a
  // frame, so the last steps may come up to a frame per wait late).
  auto shown = [&] {
    for (int i = 0; i < 4; ++i)
      if (ui->StartTimerObj->transform().GetChild(i)->gameObject().activeSelf()) return i;
    return -1;
  };
  struct Step {
    double at;
    int image;
    bool controls;
    bool running;
  };
  for (const Step& step : {Step{0.05, 0, false, false}, Step{1.25, 0, false, false}, Step{1.35, 1, false, false},
                           Step{2.15, 2, false, false}, Step{2.95, 3, false, false}, Step{3.05, 3, false, true},
                           Step{3.45, -1, true, true}}) {
    RunTo(s + step.at);
    SCOPED_TRACE(step.at);
    EXPECT_EQ(shown(), step.image);
    EXPECT_EQ(ui->ControlObj->activeSelf(), step.controls);
    EXPECT_EQ(!horses->calls.empty() && horses->calls.back() == "go", step.running);
  }
  EXPECT_EQ(ui->CashGamePlay->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text, "5000");
  EXPECT_EQ(gm.Mycash, 9000);
}

TEST_F(RaceHudTest, MemberWithoutAStartLeaves) {
  Connect();
  Member(racetest::kMyId, 0);
  Scene();
  const double t0 = world.frameTime().time();
  RunTo(t0 + 29.9);
  EXPECT_TRUE(Requests().empty());  // not the host: no start of its own
  RunTo(t0 + 30.1);
  EXPECT_EQ(Requests(), Tags{net::RoomSubjects::Leave});
  EXPECT_EQ(ui->WaitTextObj->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text,
            ControllerLogic::kNoStartNotice);
}

// The prize is decided by the first list after this client asked for the results (or a final
// one), paid once, and the own row shows what was paid.
TEST_F(RaceHudTest, PaysOnceFromTheAnswerToTheRequest) {
  Connect();
  Member(racetest::kMyId, 0);
  Scene();
  auto& gm = GameManager::Instance();
  RacingManager::onStartRace().Raise();
  RunTo(world.frameTime().time() + 4);
  Requests();
  gm.TrackTimeSpend = 100;
  const int64_t purse = gm.Mycash;

  RacingManager::onRankReceive().Raise({R("7", "me", 100)}, false);  // before the finish: dropped
  EXPECT_FALSE(ui->ResultObj->activeSelf());
  game::WayPoints::onOnLapComp().Raise(0, Rank::FinishedWayPoint);
  game::WayPoints::onOnLapComp().Raise(0, Rank::FinishedWayPoint);  // one report per race
  EXPECT_EQ(Requests(), Tags{S::RankPlayer});
  EXPECT_FALSE(ui->ControlObj->activeSelf());

  // This client alone so far: shown first, but a computer rider that finished earlier may still
  // be reported, so nothing is paid yet.
  RacingManager::onRankReceive().Raise({R("7", "me", 100)}, false);
  EXPECT_EQ(gm.Mycash, purse);
  EXPECT_FALSE(logic->paid());
  RunTo(world.frameTime().time() + 4.1);
  EXPECT_EQ(Requests(), Tags{S::ReqResult});

  const std::vector<Rank> answer = {R("7", "me", 100), R("0AI00", "Comet4821", 90), R("0AI00", "Comet4821", 90),
                                    R("12", "bob", 120)};
  RacingManager::onRankReceive().Raise(answer, false);
  EXPECT_EQ(gm.Mycash, purse + 1250);  // second of a 5000 pot
  EXPECT_EQ(Requests(), Tags{net::LoginSubjects::UpdateCash});
  EXPECT_EQ(RowText(0, game::ShowResultUi::Name), "Comet");
  EXPECT_EQ(RowText(1, game::ShowResultUi::Name), "me");
  EXPECT_EQ(RowText(1, game::ShowResultUi::Prize), "1250");
  EXPECT_EQ(RowText(2, game::ShowResultUi::Name), "bob");  // the repeated rider is shown once
  EXPECT_FALSE(Row(3)->activeSelf());

  // A later list placing this client first pays nothing more, and its row keeps showing what was paid.
  RacingManager::onRankReceive().Raise({R("7", "me", 80), R("0AI00", "Comet4821", 90)}, true);
  EXPECT_EQ(gm.Mycash, purse + 1250);
  EXPECT_EQ(RowText(0, game::ShowResultUi::Prize), "1250");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(RaceHudTest, PlaceWithoutPrizeDecidesToo) {
  Member(racetest::kMyId, 0);
  Scene();
  auto& gm = GameManager::Instance();
  gm.RacePrice = 5000;
  gm.FinishLap = true;
  const int64_t purse = gm.Mycash;
  std::vector<Rank> fifth = {R("1", "a", 1), R("2", "b", 2),  R("3", "c", 3),
                             R("4", "d", 4), R("7", "me", 5), R("5", "e", 6)};
  RacingManager::onRankReceive().Raise(fifth, true);
  EXPECT_EQ(logic->paid(), 0);
  EXPECT_EQ(RowText(4, game::ShowResultUi::Prize), "0");
  RacingManager::onRankReceive().Raise({R("7", "me", 0.5f)}, true);
  EXPECT_EQ(gm.Mycash, purse);
}

// Each online win counts towards the rank stars; another place, or a training ride, does not.
class WinCountTest : public RaceHudTest {
 protected:
  float WinAvgAfterRace(bool training, const char* firstId, const char* secondId) {
    Member(racetest::kMyId, 0);
    Scene();
    auto& gm = GameManager::Instance();
    gm.isTrainingMode = training;
    gm.RacePrice = 5000;
    gm.FinishLap = true;
    game::Preferences::Instance().SetWinAvg(3);
    const std::vector<Rank> list = {R(firstId, "first", 1), R(secondId, "second", 2)};
    RacingManager::onRankReceive().Raise(list, true);
    RacingManager::onRankReceive().Raise(list, true);  // a repeated list counts once
    return game::Preferences::Instance().WinAvg();
  }
};

TEST_F(WinCountTest, AnOnlineWinCounts) { EXPECT_EQ(WinAvgAfterRace(false, "7", "1"), 4); }
TEST_F(WinCountTest, SecondPlaceDoesNotCount) { EXPECT_EQ(WinAvgAfterRace(false, "1", "7"), 3); }
TEST_F(WinCountTest, ATrainingWinDoesNotCount) { EXPECT_EQ(WinAvgAfterRace(true, "7", "1"), 3); }

TEST_F(RaceHudTest, TimeTrialFinalBoardLocks) {
  Member(racetest::kMyId, 0);
  Scene();
  auto& gm = GameManager::Instance();
  gm.RoomMode = 1;
  gm.RacePrice = 5000;
  gm.FinishLap = true;
  const int64_t purse = gm.Mycash;
  // This client is B, stopped by the clock: shown fourth, paid nothing.
  RacingManager::onRankReceive().Raise({R("11", "A", 50), R("7", "B", 140, 7), R("13", "C", 40), R("14", "D", 140, 12)},
                                       true);
  EXPECT_EQ(gm.Mycash, purse);
  EXPECT_EQ(RowText(3, game::ShowResultUi::Name), "B");
  EXPECT_EQ(RowText(3, game::ShowResultUi::Prize), "0");
  EXPECT_EQ(RowText(2, game::ShowResultUi::Name), "D");
  EXPECT_EQ(RowText(2, game::ShowResultUi::Prize), "0");  // stopped by the clock: no prize shown
  EXPECT_EQ(RowText(2, game::ShowResultUi::Time), "02 : 20");
  EXPECT_FALSE(RowChildShown(2, game::ShowResultUi::Stars));
  EXPECT_EQ(ui->HeaderTitle->text, "Time trial results");
  RacingManager::onRankReceive().Raise({R("7", "B", 10)}, true);  // the board is locked
  EXPECT_EQ(RowText(0, game::ShowResultUi::Name), "C");
}

// Online, "race again" leaves the room for a new matchmaking instead of reloading a race that is over.
TEST_F(RaceHudTest, RaceAgainLeavesForANewMatchmaking) {
  Connect();
  Member(racetest::kMyId, 0);
  GameManager::Instance().RoomMode = 1;
  Scene();
  ui->TryAgain();
  EXPECT_EQ(Requests(), Tags{net::RoomSubjects::Leave});
  ASSERT_TRUE(game::Rematch::Pending());
  EXPECT_EQ(game::Rematch::Pending()->mode, 1);
  EXPECT_EQ(game::Rematch::Pending()->tier, "1000");
}

// The room's roster, drawn over every scene, lay over the result board's rows.
TEST_F(RaceHudTest, TheRosterMakesWayForTheBoardAndComesBackAfterTheRace) {
  auto* roster = engine::GameObject::Create("PlayerInfo");
  auto* canvas = roster->AddComponent<engine::Canvas>();
  roster->AddComponent<game::PlayerInfo>();
  Member(racetest::kMyId, 0);
  Scene();
  GameManager::Instance().FinishLap = true;
  EXPECT_TRUE(canvas->enabled());
  RacingManager::onRankReceive().Raise({R("7", "me", 100)}, true);
  EXPECT_TRUE(ui->ResultObj->activeSelf());
  EXPECT_FALSE(canvas->enabled());
  EXPECT_TRUE(roster->activeSelf()) << "the roster's probes go on";
  engine::Destroy(&logic->gameObject());
  world.RunFrame();
  EXPECT_TRUE(canvas->enabled());
}

// A purse below the lowest fee cannot race again: a notice stands, then the race is left for the
// menu, with no matchmaking asked for.
TEST_F(RaceHudTest, RaceAgainWithoutTheLowestFeeShowsTheNoticeAndGoesBack) {
  Connect();
  Member(racetest::kMyId, 0);
  Scene();
  GameManager::Instance().Mycash = 150;
  ui->TryAgain();
  ui->ReMatch();  // a second press while the notice stands changes nothing
  EXPECT_TRUE(ui->WaitTextObj->activeSelf());
  EXPECT_EQ(ui->WaitTextObj->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text,
            game::UiController::kNoCashNotice);
  EXPECT_TRUE(Requests().empty());
  RunTo(world.frameTime().time() + game::UiController::kNoticeShown + 0.2);
  EXPECT_EQ(Requests(), Tags{net::RoomSubjects::Leave});
  EXPECT_FALSE(game::Rematch::Pending());
}

// The help comes up by itself in the first five race scenes for 5 s; a training run always starts
// with it and waits, game time stopped, until the player closes it.
TEST_F(RaceHudTest, HelpOverlay) {
  struct Case {
    int seen;
    bool training;
    bool shown;
    bool stillShownAfter6s;
  };
  for (const Case& c : {Case{4, false, true, false}, Case{5, false, false, false}, Case{5, true, true, true},
                        Case{0, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.seen << (c.training ? " training" : ""));
    game::Preferences::Instance()._helpScreen = c.seen;
    GameManager::Instance().isTrainingMode = c.training;
    Scene();
    EXPECT_EQ(ui->HelpScreen->activeSelf(), c.shown);
    EXPECT_EQ(game::Preferences::Instance().HelpShow(), std::min(c.seen + 1, 5));
    world.RunFrames(6 * 60);  // frames, not game time: game time may be stopped
    EXPECT_EQ(ui->HelpScreen->activeSelf(), c.stillShownAfter6s);
    ui->OffHelp();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(ui->HelpScreen->activeSelf());
    for (auto* o : {&horses->gameObject(), &logic->gameObject(), canvas}) engine::Destroy(o);
    world.RunFrame();
  }
}

TEST_F(RaceHudTest, TrainingEndsWithoutAMessage) {
  Connect();
  GameManager::Instance().isTrainingMode = true;
  Scene();
  ui->OffHelp();  // a training run starts with the help up and game time stopped
  // The training set-up starts the countdown by name on the HUD; it ends with the controls up.
  canvas->transform().Find("RaceController")->gameObject().SendMessage("StartTimer");
  RunTo(world.frameTime().time() + 3.5);
  EXPECT_TRUE(ui->ControlObj->activeSelf());
  game::WayPoints::onOnLapComp().Raise(30, Rank::FinishedWayPoint);
  EXPECT_FALSE(ui->ControlObj->activeSelf());
  EXPECT_TRUE(ui->GameOver->activeSelf());
  EXPECT_EQ(horses->calls, std::vector<std::string>{"end"});
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(GameManager::Instance().InRoom);
}

}  // namespace
