#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/rooms/player.hpp"
#include "net/rank_record.hpp"

namespace game {

class RaceHorses;
class RaceInfo;
class UiController;

// The referee of an online race: places a horse for every member as members appear, lets the host
// organise the start (wait for members, ask for computer riders, start the race), runs the start
// countdown, places computer riders on free start slots, reports this client's result (and, on
// the host, the computer riders'), sorts the result lists, pays the player's prize once and hands
// the rows to the result board. In training it only ends the player's run.
class ControllerLogic : public engine::Component {
 public:
  using Rank = net::Rank;

  static constexpr int kSlots = 5;
  static constexpr float kJoinWait = 10;      // the host waits for late joiners
  static constexpr float kAiWait = 3;         // computer riders arrive meanwhile
  static constexpr float kCountdown = 3;      // from StartRace to the horses running
  static constexpr float kResultWait = 4;     // from this client's finish to asking for the results
  static constexpr float kStartTimeout = 30;  // a member that never sees the start leaves
  static constexpr float kHandOverWait = 2;   // a new host waits before taking over the start

  static constexpr const char* kNoStartNotice = "The race did not start. Back to the menu.";

  engine::Ref<UiController> Ui_cont;
  engine::Ref<RaceInfo> Rinfo_script;
  std::vector<Player> PlayerList;
  std::vector<int32_t> PlPosiList;
  bool isAddCash = false;
  bool isFinshAlready = false;

  // The scene's player-horse controller, on the object tagged "MainCamera"; null before the scene
  // started and in scenes without one.
  RaceHorses* cont_script() const;

  void CheckPlayers();
  void SpwanCheckPlayer();
  void PlayerLeftNow(uint32_t leftId, uint32_t newHostId);
  void StartRaceNow();
  void Instantiate_Ai(const std::string& name, int32_t aiType);
  void CheckEmptyPosi(const std::string& name, int32_t Aitype);
  void SendRank(float timetrail, int32_t wayposi);
  void WayPointAi_AiLapComp(const std::string& Name_ai, float timespend, float timetrail, int32_t wayposi);
  void OnReceiveRank(const std::vector<Rank>& rank_list, bool IsFinal) { ShowResult(rank_list, IsFinal); }
  void ShowResult(const std::vector<Rank>& rankinfo_list, bool isFinal);
  void AddkWOnCash(int posi);

  // The sorts of the result lists. Both are the same in-place exchange sort, which fixes the order
  // of ties: [A 20 s, B 20 s, C 10 s] becomes [C, B, A].
  static void SortInTimTrack(std::vector<Rank>& list);
  static void SortInWaypointNo(std::vector<Rank>& list);
  // The time trial's final board: finishers by time, then those stopped by the clock by how far they
  // got. The list given is left as it is.
  static std::vector<Rank> SorList(const std::vector<Rank>& list);

  // The prize this client was paid, once the pay-out has been decided (0 when it earned none).
  std::optional<int64_t> paid() const { return paid_; }
  bool resultRequested() const { return resultRequested_; }
  int aiArrived() const { return aiArrived_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine TimerToStart();
  engine::Routine TimerStartRace();
  engine::Routine WaitToComp();
  engine::Routine WaitForStart();

  engine::Ref<engine::GameObject> camera_;
  engine::RoutineId startTimer_;
  bool resultRequested_ = false;  // ReqResult went out: the next list decides the pay-out
  int aiArrived_ = 0;             // computer riders the server has announced in this race
  std::optional<int64_t> paid_;
  engine::Subscription lapComp_, join_, left_, start_, ranks_, ai_, aiLap_;
};

}  // namespace game
