/*
 * Sends the race-wide requests about the current room and turns the server's messages into events.
 * The senders are static and add at most a rank to the message; OnDataHandler picks out the racing
 * tags, reads the payload and raises the matching event. Events and handler live in one Statics
 * object of the client world, so listeners need no RacingManager instance. Awake joins the handler
 * outside training, and OnDestroy leaves it again.
 */
#include "game/race/racing_manager.hpp"

#include <optional>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/send_request.hpp"
#include "game/core/shared_message_handler.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/rooms/send_about_room.hpp"
#include "net/client_events.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"
#include "net/read_error.hpp"

namespace game {

namespace {

using S = net::RacingSubjects;

struct Statics {
  engine::Event<const std::string&, int32_t> onAiReceive;
  engine::Event<> onStartRace;
  engine::Event<const std::vector<Rank>&, bool> onRankReceive;
  SharedMessageHandler handler;  // shared by every RacingManager component
};
// Looked up through the current world on every call; a cached reference would tie all callers to
// one world.
Statics& State() { return engine::World::Current().Static<Statics>(); }

}  // namespace

engine::Event<const std::string&, int32_t>& RacingManager::onAiReceive() { return State().onAiReceive; }
engine::Event<>& RacingManager::onStartRace() { return State().onStartRace; }
engine::Event<const std::vector<Rank>&, bool>& RacingManager::onRankReceive() { return State().onRankReceive; }

void RacingManager::OnAiGenerate() {
  SendAboutRoom(S::AiGenrate, "the computer-rider request", [](auto&) {});
}

void RacingManager::StartGame() {
  SendAboutRoom(S::StartRace, "the race start", [](auto&) {});
}

void RacingManager::OnRankSend(const Rank& rankPl) {
  SendAboutRoom(S::RankPlayer, "the rank report", [&](net::MessageWriter& w) { net::WriteRank(w, rankPl); });
}

void RacingManager::ReqResult() {
  SendAboutRoom(S::ReqResult, "the result request", [](auto&) {});
}

void RacingManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  const uint16_t tag = e.Tag();
  // The racing plug-in owns a block of TagsPerPlugin tags starting at its shift; tags outside it
  // are not for this handler.
  if (tag < S::Shift || tag >= S::Shift + net::Tags::TagsPerPlugin) return;
  Statics& s = State();
  try {
    switch (tag) {
      case S::StartRace: s.onStartRace.Raise(); break;
      case S::RankPlayer: {
        net::MessageReader reader(e.GetMessage());
        // The payload is the final flag, then ranks up to its end, with no count in front.
        const bool isFinal = reader.ReadBool();
        std::vector<Rank> ranks;
        while (reader.Position() < reader.Length()) ranks.push_back(net::ReadRank(reader));
        s.onRankReceive.Raise(ranks, isFinal);
        break;
      }
      case S::AiGenrate: {
        net::MessageReader reader(e.GetMessage());
        const std::string name = reader.ReadString();
        const int32_t type = reader.ReadInt32();
        // Raised after both reads, so a message that is cut short never reaches the listeners half
        // filled.
        s.onAiReceive.Raise(name, type);
        break;
      }
      default: break;  // the riders' movements are RacingSpeedFactor's
    }
  } catch (const net::ReadError& error) {
    // A list cut short is dropped whole: a partial list would rank the missing riders wrongly.
    engine::LogWarning("the racing message with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); it is ignored");
  }
}

void RacingManager::Awake() {
  if (GameManager::Instance().isTrainingMode) return;
  State().handler.Join("RacingManager", &OnDataHandler);
  counted_ = true;
}

void RacingManager::OnDestroy() {
  // Goes by the flag, not the training mode, which may have changed since Awake; only a component
  // that joined may leave.
  if (!counted_) return;
  counted_ = false;
  State().handler.Leave();
}

}  // namespace game
