#include "game/race/controller_logic.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/race/race_horses.hpp"
#include "game/race/race_info.hpp"
#include "game/race/race_money.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/ui_controller.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/race_rules.hpp"

namespace game {

namespace {

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < ControllerLogic::kSlots; }

std::string MyIdText() {
  const auto& me = GameManager::Instance().MyPlayer;
  return me ? std::to_string(me->Id) : std::string();
}

}  // namespace

RaceHorses* ControllerLogic::cont_script() const {
  engine::GameObject* camera = camera_.get();
  return camera ? camera->GetComponent<RaceHorses>() : nullptr;
}

void ControllerLogic::Awake() {
  lapComp_ = WayPoints::onOnLapComp().Subscribe([this](float t, int32_t w) { SendRank(t, w); });
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) return;
  join_ = PlayerInfo::onPlayerJoin().Subscribe([this] { SpwanCheckPlayer(); });
  left_ = RoomManager::onPlayerLeft().Subscribe([this](uint32_t l, uint32_t h) { PlayerLeftNow(l, h); });
  start_ = RacingManager::onStartRace().Subscribe([this] { StartRaceNow(); });
  ranks_ = RacingManager::onRankReceive().Subscribe(
      [this](const std::vector<Rank>& list, bool isFinal) { OnReceiveRank(list, isFinal); });
  ai_ = RacingManager::onAiReceive().Subscribe(
      [this](const std::string& name, int32_t type) { Instantiate_Ai(name, type); });
  aiLap_ = WayPointAi::AiLapComp().Subscribe(
      [this](const std::string& n, float s, float t, int32_t w) { WayPointAi_AiLapComp(n, s, t, w); });
  gm.isStartGame = false;
  gm.FinishLap = false;
  gm.TrackTimeSpend = 0;
}

void ControllerLogic::OnDestroy() {
  for (engine::Subscription* s : {&lapComp_, &join_, &left_, &start_, &ranks_, &ai_, &aiLap_}) s->Unsubscribe();
}

void ControllerLogic::Start() {
  camera_ = engine::GameObject::FindWithTag("MainCamera");
  Ui_cont = GetComponent<UiController>();
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) return;
  gm.InRoom = true;
  Rinfo_script = GetComponent<RaceInfo>();
  CheckPlayers();
  StartCoroutine(WaitForStart());
  // The horses are placed and every handler of the scene listens: the race messages that came
  // while the scene loaded go out now, once and in order.
  if (ServerClient* client = GameControl::Client()) client->ReleaseRaceMessages();
}

void ControllerLogic::CheckPlayers() {
  SpwanCheckPlayer();
  // The one host flag is the room client's, which the member-left notice sets; a hand-over that
  // arrived while this scene was loading is therefore not lost.
  if (!RoomManager::IsHost() || GameManager::Instance().isStartGame) return;
  if (startTimer_) StopCoroutine(startTimer_);
  startTimer_ = StartCoroutine(TimerToStart());
}

void ControllerLogic::SpwanCheckPlayer() {
  GameManager& gm = GameManager::Instance();
  // Nobody is placed once the horses run: a late horse would start from the line mid-race.
  if (gm.isStartGame) return;
  RaceHorses* horses = cont_script();
  for (const auto& row : PlayerInfo::_playerListings()) {
    if (!row || !row->Player) continue;
    const Player& member = *row->Player;
    if (std::any_of(PlayerList.begin(), PlayerList.end(), [&](const Player& p) { return p.Id == member.Id; })) continue;
    PlayerList.push_back(member);
    if (!ValidSlot(member.posi)) {
      engine::LogWarning("member " + std::to_string(member.Id) + " has start slot " + std::to_string(member.posi) +
                         ", which the track does not have; no horse is placed");
      continue;
    }
    if (horses) {
      if (gm.MyPlayer && member.Id == gm.MyPlayer->Id) horses->InstantiateMyHorse(member);
      else horses->InstantiateOtherHorse(member);
    }
    PlPosiList.push_back(member.posi);
  }
}

engine::Routine ControllerLogic::TimerToStart() {
  co_await engine::Wait(kJoinWait);
  if (PlayerList.empty()) {
    startTimer_ = {};
    CheckPlayers();
    co_return;
  }
  // A new host that takes over the start after the computer riders came asks for none again.
  if (aiArrived_ == 0) RacingManager::OnAiGenerate();
  co_await engine::Wait(kAiWait);
  startTimer_ = {};
  if (!GameManager::Instance().isStartGame) RacingManager::StartGame();
}

void ControllerLogic::StartRaceNow() {
  GameManager& gm = GameManager::Instance();
  if (gm.isStartGame) {
    // A second start would charge the fee again and put the horses back on the line.
    engine::LogWarning("the race has already started; a second start is ignored");
    return;
  }
  gm.isStartGame = true;
  if (startTimer_) {
    StopCoroutine(startTimer_);
    startTimer_ = {};
  }
  StartCoroutine(TimerStartRace());
}

engine::Routine ControllerLogic::TimerStartRace() {
  if (Rinfo_script) Rinfo_script->CashForRound();
  if (Ui_cont) StartCoroutine(Ui_cont->StartTimer());
  co_await engine::Wait(kCountdown);
  if (RaceHorses* horses = cont_script()) horses->shuruKaro();
}

engine::Routine ControllerLogic::WaitForStart() {
  co_await engine::Wait(kStartTimeout);
  if (GameManager::Instance().isStartGame) co_return;
  engine::LogWarning("no start " + std::to_string(static_cast<int>(kStartTimeout)) + " s into the race scene; leaving");
  if (Ui_cont) Ui_cont->LeaveWithNotice(kNoStartNotice);
}

void ControllerLogic::Instantiate_Ai(const std::string& name, int32_t aiType) {
  ++aiArrived_;
  CheckEmptyPosi(name, aiType);
}

void ControllerLogic::CheckEmptyPosi(const std::string& name, int32_t Aitype) {
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (std::find(PlPosiList.begin(), PlPosiList.end(), slot) != PlPosiList.end()) continue;
    PlPosiList.push_back(slot);
    if (RaceHorses* horses = cont_script()) horses->InstantiateAiHorese(slot, name, Aitype);
    return;
  }
  engine::LogInfo("no free start slot for computer rider " + name);
}

void ControllerLogic::PlayerLeftNow(uint32_t leftId, uint32_t /*newHostId*/) {
  auto it = std::find_if(PlayerList.begin(), PlayerList.end(), [leftId](const Player& p) { return p.Id == leftId; });
  if (it == PlayerList.end()) return;
  // A member that never got a slot frees none (it would free another rider's).
  if (ValidSlot(it->posi)) {
    auto slot = std::find(PlPosiList.begin(), PlPosiList.end(), it->posi);
    if (slot != PlPosiList.end()) PlPosiList.erase(slot);
  }
  PlayerList.erase(it);
  RaceHorses* horses = cont_script();
  if (!horses) return;
  auto& list = horses->HorseList();
  auto horse = std::find_if(list.begin(), list.end(), [leftId](const engine::Ref<engine::GameObject>& h) {
    const RacingSpeedFactor* speed = h ? h->GetComponent<RacingSpeedFactor>() : nullptr;
    return speed && speed->id == leftId;  // computer riders have no speed component
  });
  if (horse != list.end()) list.erase(horse);
}

void ControllerLogic::SendRank(float timetrail, int32_t wayposi) {
  GameManager& gm = GameManager::Instance();
  if (gm.FinishLap) return;  // one report per race
  if (RaceHorses* horses = cont_script()) horses->EndOfRun();
  if (Ui_cont) Ui_cont->OffTime();
  if (gm.isTrainingMode) return;
  Rank rank;
  rank.RankNo = 0;
  rank.Name = gm.MyPlayer ? gm.MyPlayer->Name : std::string();
  rank.Id = MyIdText();
  rank.TrackTimeSpend = gm.TrackTimeSpend;
  rank.DbId = gm.MyPlayer ? gm.MyPlayer->DbRegId : std::string();
  rank.FbId = gm.MyFbId;
  rank.DeltaTimeSpend = timetrail;
  rank.WayPointCross = wayposi;
  RacingManager::OnRankSend(rank);
  gm.FinishLap = true;
  StartCoroutine(WaitToComp());
}

engine::Routine ControllerLogic::WaitToComp() {
  co_await engine::Wait(kResultWait);
  RacingManager::ReqResult();
  resultRequested_ = true;
}

void ControllerLogic::WayPointAi_AiLapComp(const std::string& Name_ai, float timespend, float timetrail,
                                           int32_t wayposi) {
  if (!RoomManager::IsHost()) return;
  Rank rank;
  rank.RankNo = 11;
  rank.Name = Name_ai;
  rank.Id = Rank::ComputerRiderId;
  rank.TrackTimeSpend = timespend;
  rank.DbId = "Ai";
  rank.FbId = "notfb";
  rank.DeltaTimeSpend = timetrail;
  rank.WayPointCross = wayposi;
  RacingManager::OnRankSend(rank);
}

// The server places and pays by the same rule (net::RaceRules), so both agree on every board.
void ControllerLogic::SortInTimTrack(std::vector<Rank>& list) { net::RaceRules::SortByTime(list); }

void ControllerLogic::SortInWaypointNo(std::vector<Rank>& list) { net::RaceRules::SortByWaypoint(list); }

std::vector<Rank> ControllerLogic::SorList(const std::vector<Rank>& list) {
  return net::RaceRules::TimeTrialBoard(list);
}

void ControllerLogic::ShowResult(const std::vector<Rank>& rankinfo_list, bool isFinal) {
  GameManager& gm = GameManager::Instance();
  if (isFinshAlready || !gm.FinishLap) return;
  // A rider reported twice (a computer rider by a host and again by the next one) is shown once.
  std::vector<Rank> list;
  for (const Rank& r : rankinfo_list)
    if (std::none_of(list.begin(), list.end(), [&](const Rank& k) { return k.Id == r.Id && k.Name == r.Name; }))
      list.push_back(r);
  if (isFinal && gm.RoomMode == net::RaceRules::TimeTrial) isFinshAlready = true;
  list = net::RaceRules::Placed(std::move(list), gm.RoomMode, isFinal);
  // A list that reached this client before it asked for the results may still lack riders that
  // finished earlier but were reported later; only the answer to the request (or a final list)
  // decides the prize, so that two clients cannot both pay themselves first place.
  const bool decides = resultRequested_ || isFinal;
  const std::string me = MyIdText();
  for (size_t i = 0; i < list.size() && i < kSlots; ++i) {
    const Rank& e = list[i];
    if (decides && e.Id == me && !isAddCash) {
      if (net::RaceRules::EarnsPrize(e, gm.RoomMode)) AddkWOnCash(static_cast<int>(i));
      else paid_ = 0, isAddCash = true;
    }
    if (Ui_cont) Ui_cont->ShowResult(e, static_cast<int>(i));
  }
  if (list.size() > static_cast<size_t>(kSlots))
    engine::LogWarning("result list of " + std::to_string(list.size()) + " riders; the board shows five");
}

void ControllerLogic::AddkWOnCash(int posi) {
  if (isAddCash) return;
  isAddCash = true;
  GameManager& gm = GameManager::Instance();
  const int64_t amount = RaceMoney::Prize(gm.RacePrice, posi);
  paid_ = amount;
  if (posi < 0 || posi >= 4) return;
  gm.Mycash += amount;
  // An online win moves the player up the rank ladder (the menu turns ten of them into a star).
  if (posi == 0 && !gm.isTrainingMode) Preferences::Instance().SetWinAvg(Preferences::Instance().WinAvg() + 1);
  if (Rinfo_script) Rinfo_script->UpdateCash();
}

}  // namespace game
