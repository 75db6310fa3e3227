/*
 * Runs the races of rooms: relays the riders' movements, fills the field with computer riders,
 * starts the race, gathers the ranks and has prizes credited. A room's state sits in a Race, made
 * on first use by RaceOf and erased once the room is gone. StartRace takes the fees and sets a
 * timer; the results become final when every rider still expected is ranked or the time is up, and
 * Settle then tells the ledger each entrant's prize. Sending comes last in a request, since a send
 * may end a session and with it the room and its Race.
 */
#include "server/plugins/racing_plugin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/race_rules.hpp"
#include "net/racing_subjects.hpp"
#include "net/read_error.hpp"
#include "server/log.hpp"
#include "server/plugins/purse_ledger.hpp"
#include "server/plugins/rank_plausibility.hpp"
#include "server/plugins/room_plugin.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"

namespace server {
namespace {

using net::RacingSubjects;

// Computer riders are called by one of these and four digits; the result board shows the name
// without the digits.
constexpr const char* RiderNames[] = {"Comet",  "Blaze",   "Storm", "Arrow",  "Shadow",  "Spirit",
                                      "Dancer", "Thunder", "Flash", "Mirage", "Tempest", "Falcon"};

// A payload that parses but carries a value no client sends.
class BadPayload : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A peer's text as it goes into the log: quoted, at most 32 bytes, control characters as '?'.
std::string Shown(const std::string& text) {
  std::string out = "\"";
  // The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
  // below 0x20 and show as '?'.
  for (char c : text.substr(0, 32)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return out + (text.size() > 32 ? "...\"" : "\"");
}

std::string Client(const Session& session) { return "client " + std::to_string(session.Id()); }

// Whole-payload parsing: a payload with bytes left over is as malformed as one that ends early.
void ExpectEnd(const net::MessageReader& reader) {
  if (reader.Remaining() != 0) throw BadPayload(std::to_string(reader.Remaining()) + " bytes after the last field");
}

bool ValidRankFigures(const net::Rank& rank) {
  // The finite test is needed beside the comparison, because positive infinity would pass as >= 0.
  return std::isfinite(rank.TrackTimeSpend) && rank.TrackTimeSpend >= 0 && std::isfinite(rank.DeltaTimeSpend) &&
         rank.DeltaTimeSpend >= 0 && (rank.WayPointCross == net::Rank::FinishedWayPoint || rank.WayPointCross >= 0);
}

// Nothing has changed when a payload is refused: every request is parsed whole before it acts.
void Refuse(Log& log, const Session& session, const net::Message& message, const char* why) {
  log.Warning("malformed racing message (tag " + std::to_string(message.Tag()) + ", " +
              std::to_string(message.DataLength()) + " bytes) from " + Client(session) + " refused: " + why);
}

// The tags Handle() takes; keep them and its switch in step.
constexpr std::uint16_t kHandledTags[] = {
    RacingSubjects::SpeedFactor, RacingSubjects::Jump,      RacingSubjects::HitHurdle,  RacingSubjects::myWaypointNo,
    RacingSubjects::AiGenrate,   RacingSubjects::StartRace, RacingSubjects::RankPlayer, RacingSubjects::ReqResult};

}  // namespace

RacingPlugin::RacingPlugin(ServerContext& context, RoomPlugin& rooms, PurseLedger& ledger)
    : context_(context), rooms_(rooms), ledger_(ledger), random_(std::random_device{}()) {
  // The listener holds this, so the destructor takes it back. That call also means the room
  // plug-in has to outlive this one.
  rooms_.SetMemberLeftListener([this](std::uint16_t roomId) { OnMemberLeft(roomId); });
}

RacingPlugin::~RacingPlugin() { rooms_.SetMemberLeftListener({}); }

std::span<const std::uint16_t> RacingPlugin::HandledTags() const { return kHandledTags; }

asio::awaitable<void> RacingPlugin::Handle(Session& session, const net::Message& message) {
  HandleNow(session, message);
  co_return;
}

// Nothing here waits: every racing message is handled at once.
bool RacingPlugin::HandleNow(Session& session, const net::Message& message) {
  // A payload that ends early and one with a bad value end alike: one warning, and the message
  // counts as handled, so neither exception reaches the dispatcher.
  try {
    switch (message.Tag()) {
      case RacingSubjects::SpeedFactor:
      case RacingSubjects::Jump:
      case RacingSubjects::HitHurdle:
      case RacingSubjects::myWaypointNo: Relay(session, message); break;
      case RacingSubjects::AiGenrate: AddComputerRiders(session, message); break;
      case RacingSubjects::StartRace: StartRace(session, message); break;
      case RacingSubjects::RankPlayer: RankPlayer(session, message); break;
      case RacingSubjects::ReqResult: ReqResult(session, message); break;
      default:
        context_.log.Debug(Client(session) + " sent racing tag " + std::to_string(message.Tag()) +
                           ", which has no meaning here; ignored");
        break;
    }
  } catch (const net::ReadError& e) {
    Refuse(context_.log, session, message, e.what());
  } catch (const BadPayload& e) {
    Refuse(context_.log, session, message, e.what());
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Movements

// The relayed payload is the one received with the sender's id in place of the room's: the value
// after it (if any) has been read and checked, and goes on in the same bytes. Built on the stack:
// a relay asks nothing of the heap.
void RacingPlugin::Relay(Session& session, const net::Message& message) {
  auto reader = message.GetReader();
  const std::uint16_t roomId = reader.ReadUInt16();
  switch (message.Tag()) {
    case RacingSubjects::SpeedFactor: {
      const float angle = reader.ReadSingle();
      if (!std::isfinite(angle)) throw BadPayload("the needle angle is not a finite number");
      break;
    }
    case RacingSubjects::myWaypointNo: {
      const std::int32_t waypoint = reader.ReadInt32();
      if (waypoint < 0) throw BadPayload("a negative waypoint index");
      break;
    }
    default: break;  // Jump and HitHurdle carry only the room
  }
  // Membership and gauge are checked only once the whole payload has been read, so a malformed
  // message is refused as malformed whoever sent it.
  ExpectEnd(reader);
  if (!MemberRoom(session, roomId, "relay")) return;
  if (!GaugeAllows(session, roomId, message.Tag())) return;
  const auto in = message.Payload();
  std::array<std::uint8_t, 6> out{};   // sender id and at most a four-byte value
  if (in.size() > out.size()) return;  // not for a relayed tag: each was read to its end above
  std::copy(in.begin(), in.end(), out.begin());
  // High byte first: id 258 goes out as 1 and 2. Both ids take two bytes, so the payload keeps its
  // length.
  out[0] = static_cast<std::uint8_t>(session.Id() >> 8);
  out[1] = static_cast<std::uint8_t>(session.Id());
  SendToRoom(roomId, message.Tag(), std::span<const std::uint8_t>(out.data(), in.size()));
}

// ---------------------------------------------------------------------------------------------
// The host's requests

bool RacingPlugin::GaugeAllows(Session& session, std::uint16_t roomId, std::uint16_t tag) {
  // Only SpeedFactor can be refused, and only with raceChecks on. A hurdle hit always passes, but
  // it is noted in the same gauge that the sender's SpeedFactor messages are judged by. That gauge
  // is made on the sender's first such message, along with a Race if the room has none yet.
  if (!context_.settings.raceChecks) return true;
  if (tag != RacingSubjects::SpeedFactor && tag != RacingSubjects::HitHurdle) return true;
  GaugeCycle& gauge = RaceOf(roomId).gauges[session.Id()];
  if (tag == RacingSubjects::HitHurdle) {
    gauge.HurdleHit(RaceClock());
    return true;
  }
  if (gauge.Hit(RaceClock())) return true;
  context_.log.Limited(session.Id(), Log::Level::Warning,
                       "SpeedFactor for room " + std::to_string(roomId) + " from " + Client(session) +
                           " refused: its gauge cannot be free again yet");
  return false;
}

void RacingPlugin::AddComputerRiders(Session& session, const net::Message& message) {
  auto reader = message.GetReader();
  const std::uint16_t roomId = reader.ReadUInt16();
  ExpectEnd(reader);
  if (!IsHost(session, roomId)) {
    context_.log.Warning("AiGenrate for room " + std::to_string(roomId) + " from " + Client(session) +
                         " refused: only the host of that room asks for computer riders");
    return;
  }
  Race& race = RaceOf(roomId);
  // The field is filled once and not after the start, so the list of riders that UpdateFinal waits
  // for cannot grow during a race.
  if (race.ridersAdded || race.started) {
    context_.log.Warning("AiGenrate for room " + std::to_string(roomId) + " from " + Client(session) +
                         " refused: its computer riders were already asked for or its race has started");
    return;
  }
  race.ridersAdded = true;
  rooms_.CloseToJoins(roomId);
  const std::size_t members = rooms_.MemberIds(roomId).size();
  std::vector<net::MessageWriter> riders;
  std::uniform_int_distribution<std::int32_t> type(0, TypeCount - 1);
  // Members and riders together reach FieldSize: in a field of six, two members would get four
  // riders. A room that is already full gets none. Each name is stored before the next is picked,
  // because ComputerRiderName passes over names in use.
  while (members + race.computerRiders.size() < FieldSize) {
    race.computerRiders.push_back(ComputerRiderName(race));
    riders.emplace_back().WriteString(race.computerRiders.back()).WriteInt32(type(random_));
  }
  context_.log.Info("room " + std::to_string(roomId) + " gets " + std::to_string(riders.size()) +
                    " computer riders beside " + std::to_string(members) + " members; it takes no more joins");
  // `race` may go while sending (a send may end a session and with it the room).
  for (const auto& w : riders) SendToRoom(roomId, RacingSubjects::AiGenrate, w);
}

void RacingPlugin::StartRace(Session& session, const net::Message& message) {
  auto reader = message.GetReader();
  const std::uint16_t roomId = reader.ReadUInt16();
  ExpectEnd(reader);
  if (!IsHost(session, roomId)) {
    context_.log.Warning("StartRace for room " + std::to_string(roomId) + " from " + Client(session) +
                         " refused: only the host of that room starts its race");
    return;
  }
  Race& race = RaceOf(roomId);
  if (race.started) {
    context_.log.Warning("StartRace for room " + std::to_string(roomId) + " from " + Client(session) +
                         " refused: its race has already started");
    return;
  }
  // Set before any fee is taken, so a second StartRace is turned away above and nobody pays twice.
  race.started = true;
  rooms_.MarkRaceStarted(roomId);
  const RoomPlugin::Room* room = rooms_.FindRoom(roomId);
  const bool timeTrial = room && room->mode == net::RaceRules::TimeTrial;
  race.mode = room ? room->mode : 0;
  race.startedAt = RaceClock();
  // Every member pays its fee now, as its client does on hearing the start; the prize is priced
  // by what it paid, so a room named after a fee beyond the purse pays no more than a fair one.
  const std::int64_t fee = net::RaceRules::EntryFee(room ? room->name : std::string());
  for (std::uint16_t id : rooms_.MemberIds(roomId)) {
    const auto member = context_.sessions.Find(id);
    // A member without a session or an account pays nothing and becomes no entrant, so Settle has
    // no prize for it.
    if (!member || !member->Account()) continue;
    const std::int64_t accountId = member->Account()->id;
    // What was paid, which may be less than the fee, is kept with the account id and not the
    // session, so a member who leaves during the race is still settled.
    race.entrants.push_back(Entrant{accountId, ledger_.EnterRace(accountId, fee)});
  }
  race.timeout = std::make_unique<asio::steady_timer>(context_.io);
  race.timeout->expires_after(context_.settings.RaceTimeoutFor(timeTrial));
  // A cancelled or destroyed timer calls back with an error and is ignored. One that had already
  // expired may still call back without an error, so the serial goes along: OnTimeout uses it to
  // tell this race from a later one under the same room id.
  race.timeout->async_wait([this, roomId, serial = race.serial](const std::error_code& ec) {
    if (!ec) OnTimeout(roomId, serial);
  });
  context_.log.Info("the race of room " + std::to_string(roomId) + " starts");
  SendToRoom(roomId, RacingSubjects::StartRace, net::MessageWriter{});
}

// ---------------------------------------------------------------------------------------------
// Results

void RacingPlugin::RankPlayer(Session& session, const net::Message& message) {
  auto reader = message.GetReader();
  const std::uint16_t roomId = reader.ReadUInt16();
  net::Rank rank = net::ReadRank(reader);
  ExpectEnd(reader);
  if (!ValidRankFigures(rank)) {
    throw BadPayload("a rank with a negative or non-finite time, or a waypoint below -10");
  }
  if (!MemberRoom(session, roomId, "RankPlayer")) return;
  // find is used here and not RaceOf, so a rank for a race that never began leaves no new entry
  // behind.
  auto it = races_.find(roomId);
  if (it == races_.end() || !it->second.started) {
    context_.log.Warning("RankPlayer for room " + std::to_string(roomId) + " from " + Client(session) +
                         " refused: its race has not started");
    return;
  }
  Race& race = it->second;
  const std::string refused =
      "RankPlayer for room " + std::to_string(roomId) + " from " + Client(session) + " refused: ";
  if (context_.settings.raceChecks) {
    // The time since the start is measured in RaceClock seconds, so timeScale applies to it as
    // well.
    if (const std::string problem = RankPlausibility::Problem(rank, RaceClock() - race.startedAt); !problem.empty()) {
      context_.log.Limited(session.Id(), Log::Level::Warning, refused + problem);
      return;
    }
  }
  if (rank.Id == net::Rank::ComputerRiderId) {
    if (!IsHost(session, roomId)) {
      context_.log.Warning(refused + "only the host reports computer riders");
      return;
    }
    // The full name, digits included, has to be one that AddComputerRiders handed out; otherwise a
    // host could put extra riders on the board.
    const bool known =
        std::find(race.computerRiders.begin(), race.computerRiders.end(), rank.Name) != race.computerRiders.end();
    if (!known) {
      context_.log.Warning(refused + Shown(rank.Name) + " is none of its computer riders");
      return;
    }
    if (std::find(race.rankedRiders.begin(), race.rankedRiders.end(), rank.Name) != race.rankedRiders.end()) {
      context_.log.Warning(refused + Shown(rank.Name) + " already has a rank");
      return;
    }
    // Both ids are set here, whatever the payload said. "Ai" is not a number, so it can never
    // equal an account id in Settle.
    rank.DbId = "Ai";
    rank.FbId = "notfb";
    race.rankedRiders.push_back(rank.Name);
  } else {
    const SignedInAccount& account = *session.Account();  // members are signed in
    // Ids travel as text and are compared as decimal text: client 7 has to write 7, and 07 would
    // be refused.
    if (rank.Id != std::to_string(session.Id()) || rank.DbId != std::to_string(account.id)) {
      context_.log.Warning(refused + "a member reports only its own rank (it named id " + Shown(rank.Id) +
                           ", account " + Shown(rank.DbId) + ")");
      return;
    }
    if (std::find(race.rankedMembers.begin(), race.rankedMembers.end(), session.Id()) != race.rankedMembers.end()) {
      context_.log.Warning(refused + "its rank is already in");
      return;
    }
    // Name and FbId are taken from the account, so a member cannot appear on the board under
    // another name.
    rank.Name = account.userName;
    rank.FbId = account.fbId.empty() ? "notfb" : account.fbId;
    race.rankedMembers.push_back(session.Id());
  }
  race.ranks.push_back(std::move(rank));
  // Runs before the list is sent, so the last rank expected goes out with the final flag already
  // set. A rank that comes in after the time-out joins the list but changes no prize, as the race
  // is settled by then.
  UpdateFinal(roomId, race);
  SendListToRoom(roomId);
}

void RacingPlugin::ReqResult(Session& session, const net::Message& message) {
  auto reader = message.GetReader();
  const std::uint16_t roomId = reader.ReadUInt16();
  ExpectEnd(reader);
  if (!MemberRoom(session, roomId, "ReqResult")) return;
  net::MessageWriter w;
  // RaceOf makes an empty Race when there is none, so an early request is answered with final
  // unset and no ranks.
  WriteList(w, RaceOf(roomId));
  session.Send(RacingSubjects::RankPlayer, w);
}

void RacingPlugin::UpdateFinal(std::uint16_t roomId, Race& race) {
  if (race.final || !race.started) return;
  // Comparing the counts is enough, since RankPlayer takes only known riders and each of them
  // once.
  if (race.rankedRiders.size() < race.computerRiders.size()) return;
  // Only members still in the room are waited for; one who left without a rank does not hold up
  // the result.
  for (std::uint16_t id : rooms_.MemberIds(roomId)) {
    if (std::find(race.rankedMembers.begin(), race.rankedMembers.end(), id) == race.rankedMembers.end()) return;
  }
  race.final = true;
  if (race.timeout) race.timeout->cancel();
  context_.log.Info("the results of room " + std::to_string(roomId) + " are final: every rider is in");
  Settle(roomId, race);
}

void RacingPlugin::OnMemberLeft(std::uint16_t roomId) {
  auto it = races_.find(roomId);
  if (it == races_.end()) return;
  if (!rooms_.FindRoom(roomId)) {
    // The room ended with its last member: no rank can come any more, so the race is as settled
    // as its time-out would leave it.
    Settle(roomId, it->second);
    // Erasing destroys the timer too. If the room id is used again, RaceOf makes a fresh Race with
    // a new serial.
    races_.erase(it);
    return;
  }
  Race& race = it->second;
  if (race.final) return;
  // The one who left may have been the last without a rank, so the race is checked again; the list
  // goes out only if that made it final.
  UpdateFinal(roomId, race);
  if (race.final) SendListToRoom(roomId);
}

void RacingPlugin::OnTimeout(std::uint16_t roomId, std::uint64_t serial) {
  auto it = races_.find(roomId);
  // A late time-out finds no race, another serial or a final result, and does nothing.
  if (it == races_.end() || it->second.serial != serial || it->second.final) return;
  it->second.final = true;
  context_.log.Info("the results of room " + std::to_string(roomId) + " are final: the race's time is up with " +
                    std::to_string(it->second.ranks.size()) + " riders in");
  // Settled before the list is sent, because a send may remove the race that it points to.
  Settle(roomId, it->second);
  SendListToRoom(roomId);
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::uint16_t RacingPlugin::MemberRoom(const Session& session, std::uint16_t roomId, const char* what) const {
  const RoomPlugin::Room* room = rooms_.RoomOf(session.Id());
  // Callers test the returned id as a yes or no, so room 0 is turned away to keep 0 for no.
  if (!room || room->id != roomId || roomId == 0) {
    context_.log.Debug(std::string(what) + " for room " + std::to_string(roomId) + " from " + Client(session) +
                       ", which is not a member of it; dropped");
    return 0;
  }
  return roomId;
}

bool RacingPlugin::IsHost(const Session& session, std::uint16_t roomId) const {
  // Starts from the sender's own room, so the host of one room cannot act for another.
  const RoomPlugin::Room* room = rooms_.RoomOf(session.Id());
  return room && room->id == roomId && room->hostId == session.Id();
}

RacingPlugin::Race& RacingPlugin::RaceOf(std::uint16_t roomId) {
  auto [it, added] = races_.try_emplace(roomId);
  if (added) it->second.serial = nextSerial_++;
  return it->second;
}

void RacingPlugin::Settle(std::uint16_t roomId, Race& race) {
  // UpdateFinal, OnTimeout and OnMemberLeft can all get here for the same race; the flag lets
  // prizes be paid once. A race that never started took no fees, so it has nothing to settle.
  if (race.settled || !race.started) return;
  race.settled = true;
  const std::vector<net::Rank> board = net::RaceRules::Placed(race.ranks, race.mode, true);
  for (const Entrant& entrant : race.entrants) {
    const std::string dbId = std::to_string(entrant.accountId);
    // Entrants are matched by account id, which still works for a member who has left since its
    // rank came in.
    const auto mine = std::find_if(board.begin(), board.end(), [&dbId](const net::Rank& r) {
      return r.Id != net::Rank::ComputerRiderId && r.DbId == dbId;
    });
    std::int64_t prize = 0;
    if (mine != board.end() && net::RaceRules::EarnsPrize(*mine, race.mode)) {
      // The pot follows from what this entrant paid, so one who paid 0 rides for a pot of 0. The
      // place counts from 0 here and from 1 in the log.
      prize = net::RaceRules::Prize(entrant.paid * net::RaceRules::PotFees, static_cast<int>(mine - board.begin()));
    }
    context_.log.Write(
        prize > 0 ? Log::Level::Info : Log::Level::Debug,
        "room " + std::to_string(roomId) + " settled for account " + dbId + ": " +
            (mine == board.end() ? std::string("no result") : "place " + std::to_string(mine - board.begin() + 1)) +
            ", prize " + std::to_string(prize));
    // The ledger is told of a prize of 0 too: EnterRace opened a race in the purse book, and until
    // that is closed a held report may stay undecided and the entry is kept.
    ledger_.Settle(entrant.accountId, prize);
  }
}

double RacingPlugin::RaceClock() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // With a timeScale of 10, three real seconds count as 30. The starting point has no meaning of
  // its own, so only the difference between two readings is useful.
  return std::chrono::duration<double>(now).count() * context_.settings.timeScale;
}

std::string RacingPlugin::ComputerRiderName(const Race& race) {
  std::vector<std::string> free;
  for (const char* base : RiderNames) {
    const bool used = std::any_of(race.computerRiders.begin(), race.computerRiders.end(),
                                  [base](const std::string& n) { return n.starts_with(base); });
    if (!used) free.emplace_back(base);
  }
  // At least one base name has to be free, or size() - 1 would wrap round. With the 12 in
  // RiderNames this holds while the race has fewer than 12 computer riders.
  std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
  std::uniform_int_distribution<int> digits(0, 9999);
  std::string number = std::to_string(digits(random_));
  // Pads to four digits: 42 becomes 0042.
  number.insert(0, 4 - number.size(), '0');
  return free[pick(random_)] + number;
}

void RacingPlugin::WriteList(net::MessageWriter& w, const Race& race) const {
  // No count goes out with the ranks, so the list ends where the payload ends.
  w.WriteBool(race.final);
  for (const net::Rank& rank : race.ranks) net::WriteRank(w, rank);
}

void RacingPlugin::SendToRoom(std::uint16_t roomId, std::uint16_t tag, const net::MessageWriter& writer) {
  SendToRoom(roomId, tag, writer.Data());
}

void RacingPlugin::SendToRoom(std::uint16_t roomId, std::uint16_t tag, std::span<const std::uint8_t> payload) {
  for (std::uint16_t id : rooms_.MemberIds(roomId)) {
    if (auto s = context_.sessions.Find(id)) s->Send(tag, payload);
  }
}

void RacingPlugin::SendListToRoom(std::uint16_t roomId) {
  auto it = races_.find(roomId);
  if (it == races_.end()) return;
  net::MessageWriter w;
  // The list is written out whole before the first send, so it stays complete even if the race is
  // removed while sending.
  WriteList(w, it->second);
  SendToRoom(roomId, net::RacingSubjects::RankPlayer, w);
}

}  // namespace server
