#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "net/rank_record.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

using Rank = net::Rank;

// The client of the racing plug-in for the race as a whole: asking for computer riders, starting
// the race, reporting a finished rider's result and asking for the results. The riders' movements
// (speed factor, jump, hurdle hit, progress) belong to RacingSpeedFactor. State and events belong
// to the client world; a RacingManager in the race scene keeps the handler subscribed outside
// training.
class RacingManager : public engine::Component {
 public:
  static engine::Event<const std::string&, int32_t>& onAiReceive();  // nameAi, aiType
  static engine::Event<>& onStartRace();
  static engine::Event<const std::vector<Rank>&, bool>& onRankReceive();  // RankList, Isfinal

  // Requests about the current room; outside a room they send nothing (and log why).
  static void OnAiGenerate();
  static void StartGame();
  static void OnRankSend(const Rank& rankPl);
  static void ReqResult();

  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Awake() override;
  void OnDestroy() override;

 private:
  bool counted_ = false;
};

}  // namespace game
