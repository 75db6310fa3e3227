/*
 * Plays guest races against a game server while hostile raw sockets work on the same port, and
 * gathers relay times, failures and connection counts. RunHostileScene starts the hostile side
 * first on one thread that runs its coroutines, then gives each good player a thread running
 * PlayRace. The first rider of each five passes the room id to the other four through a promise
 * and shared futures. A Player queues what its client receives, and PlayRace takes the messages
 * from that queue in order, throwing Failure at anything unexpected. The hostile side is stopped
 * only after the last player has ended, and its counts are read after its thread is joined.
 */
#include "tests/support/hostile_scene.hpp"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "net/client.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/test_key.hpp"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using net::LoginSubjects;
using R = net::RacingSubjects;
using S = net::RoomSubjects;

// What a good player waits for any one answer at most; a wait without an end would hang the run.
constexpr auto kAnswerTimeout = std::chrono::seconds(30);

// Ends one player's race: PlayRace lets it through, and the player's thread in RunHostileScene
// turns it into an entry in the result's errors.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A game connection whose received messages carry the time they arrived.
class Player {
 public:
  // The time is taken in the receive handler, not when the player reads the message, so waiting in
  // the inbox does not add to the measured relay time.
  struct Received {
    net::Message message;
    Clock::time_point at;
  };

  Player()
      : client_({}, net::ClientOptions{std::chrono::milliseconds(10000), std::chrono::milliseconds(30000),
                                       [](std::string_view) {}}) {
    // The handlers only queue and wake; mutex_ guards inbox_ and disconnected_ between them and
    // the player's thread, which waits in Next.
    received_ = client_.MessageReceived.Subscribe([this](const net::MessageReceivedEventArgs& args) {
      std::lock_guard lock(mutex_);
      inbox_.push_back({args.GetMessage(), Clock::now()});
      changed_.notify_all();
    });
    closed_ = client_.Disconnected.Subscribe([this](const net::DisconnectedEventArgs&) {
      std::lock_guard lock(mutex_);
      disconnected_ = true;
      changed_.notify_all();
    });
  }
  // client_ is declared first and so destroyed last, after the mutex and the inbox. Both handlers
  // are detached here so that an event raised while the client closes does not reach members that
  // are already gone.
  ~Player() {
    received_.Unsubscribe();
    closed_.Unsubscribe();
  }

  void Connect(std::uint16_t port) {
    if (!client_.Connect("127.0.0.1", port, net::AddressFamily::IPv4)) throw Failure("could not connect");
  }
  std::uint16_t Id() const { return client_.ID(); }
  void Send(std::uint16_t tag, const net::MessageWriter& w = {}) {
    if (!client_.SendMessage(net::Message::Create(tag, w))) throw Failure("the connection is gone");
  }
  // Takes the oldest message, or throws after the timeout or on a lost connection. The inbox is
  // looked at before the connection state, so messages that arrived ahead of a disconnect are
  // still handed out.
  Received Next(const char* waitingFor) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kAnswerTimeout, [this] { return !inbox_.empty() || disconnected_; }))
      throw Failure(std::string("nothing came within 30 s while waiting for ") + waitingFor);
    if (inbox_.empty()) throw Failure(std::string("disconnected while waiting for ") + waitingFor);
    Received r = std::move(inbox_.front());
    inbox_.pop_front();
    return r;
  }
  // The next message, which must carry `tag`; messages with the tags in `skip` are passed over.
  net::Message Expect(std::uint16_t tag, const char* what, std::initializer_list<std::uint16_t> skip = {}) {
    for (;;) {
      Received r = Next(what);
      if (r.message.Tag() == tag) return std::move(r.message);
      if (std::find(skip.begin(), skip.end(), r.message.Tag()) != skip.end()) continue;
      // The error shows up to eight payload bytes in decimal, enough to tell which message came
      // instead.
      std::string payload;
      for (std::uint8_t b : r.message.Payload().first(std::min<std::size_t>(r.message.Payload().size(), 8)))
        payload += " " + std::to_string(b);
      throw Failure("tag " + std::to_string(r.message.Tag()) + " [" + payload + " ] came while waiting for " + what);
    }
  }

 private:
  net::Client client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Received> inbox_;
  bool disconnected_ = false;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription received_;
  net::Signal<const net::DisconnectedEventArgs&>::Subscription closed_;
};

// Starts a payload with the room id; callers append whatever else the message carries.
net::MessageWriter WithRoom(std::uint16_t room) {
  net::MessageWriter w;
  w.WriteUInt16(room);
  return w;
}

// One good player: sign-up and sign-in as a guest, the room (the first of five creates it, the
// others join), the race with its relayed moves, the results and the way out.
void PlayRace(std::uint16_t port, int index, int moves, std::shared_future<std::uint16_t> roomOf,
              std::promise<std::uint16_t>* created, std::vector<double>& relayMicros) {
  Player p;
  p.Connect(port);
  // The name depends on the index alone (index 3 is Guest700003), so it is unique within a scene,
  // but a second scene against the same server asks for the same names again.
  const std::string name = "Guest" + std::to_string(700000 + index);
  {
    net::MessageWriter add;
    add.WriteString(name).WriteBytes(Encrypt("guest-pw")).WriteString("notfb").WriteInt64(50000).WriteString(name);
    p.Send(LoginSubjects::AddUser, add);
    p.Expect(LoginSubjects::AddUserSuccess, "AddUserSuccess");
    net::MessageWriter login;
    login.WriteString(name).WriteBytes(Encrypt("guest-pw")).WriteString("notFb");
    p.Send(LoginSubjects::LoginUser, login);
  }
  const net::Message signedIn = p.Expect(LoginSubjects::LoginSuccess, "LoginSuccess");
  auto reader = signedIn.GetReader();
  // The fields are read in order: the leading 64-bit number is skipped to reach the account id,
  // which the rank sent at the end needs.
  reader.ReadInt64();
  const std::string accountId = reader.ReadString();

  constexpr int kField = 5;
  std::uint16_t room = 0;
  if (created) {
    net::MessageWriter create;
    create.WriteString("500").WriteBool(true).WriteInt32(0).WriteByte(0);
    p.Send(S::Create, create);
    const net::Message answer = p.Expect(S::CreateSuccess, "CreateSuccess");
    room = answer.GetReader().ReadUInt16();
    // Handing over the id releases the four joiners at once, before this rider has asked to start
    // the game.
    created->set_value(room);
    p.Send(S::StartGame, WithRoom(room));
    // Riders may join before the room is open: the answer and the joins come in either order.
    bool opened = false;
    // Leaves only when four joins and the start answer have both been seen, in whatever order they
    // came. Waiting for one first with Expect would throw on the other.
    for (int joined = 0; joined < kField - 1 || !opened;) {
      const auto tag = p.Next("StartGameSuccess and the joins").message.Tag();
      if (tag == S::PlayerJoined) {
        ++joined;
      } else if (tag == S::StartGameSuccess) {
        opened = true;
      } else {
        throw Failure("tag " + std::to_string(tag) + " came while waiting for the riders");
      }
    }
    p.Send(R::AiGenrate, WithRoom(room));  // a full field gets no computer riders
    p.Send(R::StartRace, WithRoom(room));
  } else {
    // The wait is bounded because the host may be stuck. If the host failed before making the
    // room, get() rethrows its exception and this rider fails too.
    if (roomOf.wait_for(kAnswerTimeout) != std::future_status::ready) throw Failure("the room was never made");
    room = roomOf.get();
    net::MessageWriter join;
    join.WriteUInt16(room).WriteInt32(0);
    p.Send(S::Join, join);
    p.Expect(S::JoinSuccess, "JoinSuccess");
  }
  // A joiner still hears of riders who join after it, so those messages are passed over; the host
  // has already counted its four.
  p.Expect(R::StartRace, "StartRace", {S::PlayerJoined});

  // Each move waits for its own relayed copy; what the others send is counted on the way.
  std::map<std::uint16_t, int> relayed;  // tag -> copies heard from anyone
  bool final = false;
  // Sorts a message that is not the awaited speed copy: relayed moves are counted, rank lists are
  // parsed to the end, and anything else fails the race. A list that is not final may hold fewer
  // than five ranks, but a final one must hold exactly five.
  auto hear = [&](const Player::Received& r) {
    const auto tag = r.message.Tag();
    if (tag == R::SpeedFactor || tag == R::Jump || tag == R::HitHurdle || tag == R::myWaypointNo) {
      ++relayed[tag];
      return;
    }
    if (tag == R::RankPlayer) {
      auto list = r.message.GetReader();
      const bool isFinal = list.ReadBool();
      int ranks = 0;
      for (; list.Remaining() > 0; ++ranks) net::ReadRank(list);
      if (isFinal && ranks != kField) throw Failure("a final list of " + std::to_string(ranks) + " riders");
      final = final || isFinal;
      return;
    }
    if (tag == S::PlayerLeft) throw Failure("a rider left the room during the race");
    throw Failure("tag " + std::to_string(tag) + " came during the race");
  };
  for (int move = 0; move < moves; ++move) {
    net::MessageWriter speed = WithRoom(room);
    // Runs from -15 to 14 and repeats: move 0 sends -15, move 29 sends 14, move 30 sends -15
    // again.
    speed.WriteSingle(static_cast<float>(move % 30) - 15.0f);
    // The clock starts just before the speed message goes out, so the extra messages below are
    // sent within the measured time but never before the one being timed.
    const auto sent = Clock::now();
    p.Send(R::SpeedFactor, speed);
    if (move % 5 == 0) p.Send(R::Jump, WithRoom(room));
    if (move % 5 == 2) p.Send(R::HitHurdle, WithRoom(room));
    if (move % 5 == 4) {
      net::MessageWriter waypoint = WithRoom(room);
      waypoint.WriteInt32(move);
      p.Send(R::myWaypointNo, waypoint);
    }
    for (;;) {
      const Player::Received r = p.Next("the relayed needle stop");
      // A relayed copy begins with the sender's id. Only one speed message of this rider is under
      // way at a time, so its own id is enough to match the copy to the move; other riders' copies
      // go to hear.
      if (r.message.Tag() == R::SpeedFactor && r.message.GetReader().ReadUInt16() == p.Id()) {
        ++relayed[R::SpeedFactor];
        relayMicros.push_back(std::chrono::duration<double, std::micro>(r.at - sent).count());
        break;
      }
      hear(r);
    }
  }
  net::MessageWriter rank = WithRoom(room);
  net::WriteRank(rank, net::Rank{std::to_string(p.Id()), name, 0, 60.0f + static_cast<float>(index), accountId, "notfb",
                                 0.0f, net::Rank::FinishedWayPoint});
  p.Send(R::RankPlayer, rank);
  // Each rider's moves are relayed before its rank, and the final list after the last rank.
  while (!final) hear(p.Next("the final results"));
  // Moves 0, 5, ... jump; moves 2, 7, ... hit a hurdle; moves 4, 9, ... report a waypoint.
  const std::map<std::uint16_t, int> expected = {{R::SpeedFactor, kField * moves},
                                                 {R::Jump, kField * ((moves + 4) / 5)},
                                                 {R::HitHurdle, kField * ((moves + 2) / 5)},
                                                 {R::myWaypointNo, kField * (moves / 5)}};
  // With 40 moves this expects 200 speed copies and 40 of each other kind, a rider's own included.
  // The maps are compared with their keys, and a kind never heard has no entry in relayed, so a
  // scene needs at least five moves per rider.
  if (relayed != expected) throw Failure("the relays heard are not every rider's moves");
  // The other riders leave at about the same time, so their departures may arrive before this
  // rider's own answer.
  p.Send(S::Leave);
  p.Expect(S::LeaveSuccess, "LeaveSuccess", {S::PlayerLeft});
}

// ---------------------------------------------------------------------------------------------
// Attackers

enum class Attack { Garbage, Oversized, HalfFrame, Flood, UnknownTags, SignInFlood, Count };

// These names label the counts in the result; Count only gives the number of kinds and has no name
// of its own.
const char* AttackName(Attack a) {
  switch (a) {
    case Attack::Garbage: return "garbage";
    case Attack::Oversized: return "oversized length";
    case Attack::HalfFrame: return "half frame";
    case Attack::Flood: return "flood of frames";
    case Attack::UnknownTags: return "unknown tags";
    case Attack::SignInFlood: return "sign-in flood";
    case Attack::Count: break;
  }
  return "?";
}

// Builds one complete frame; the flags can be overridden to send something other than a game
// message.
Bytes Frame(std::uint16_t tag, const net::MessageWriter& w = {}, std::uint8_t flags = net::Framing::GameMessage) {
  Bytes out;
  net::Framing::Append(out, flags, tag, w.Data());
  return out;
}

void Add(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Runs the hostile connections as coroutines on the single thread that calls Run. Stop and
// WaitUntilEveryKindStruck may be called from another thread, and struck_ is shared under mutex_.
// counts_ has no lock, so Counts may be called only after that thread has been joined.
class Attackers {
 public:
  Attackers(std::uint16_t port, const HostileSceneOptions& options, std::atomic<bool>& stop)
      : port_(port), options_(options), stop_(stop), counts_(static_cast<std::size_t>(Attack::Count)) {}

  void Run() {
    for (int i = 0; i < options_.attackers; ++i) asio::co_spawn(io_, One(i), asio::detached);
    io_.run();
  }
  // The stop flag alone would not wake a coroutine waiting on a socket. Stopping the context makes
  // Run return; coroutines still suspended are destroyed with io_, along with their sockets.
  void Stop() {
    asio::post(io_, [this] { io_.stop(); });
  }
  // Waits until every kind of attack has run its course once (a stalled half frame takes the
  // server's frame time), so that the players race while each kind is under way.
  bool WaitUntilEveryKindStruck(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [this] { return std::all_of(struck_.begin(), struck_.end(), [](bool b) { return b; }); });
  }
  std::vector<HostileSceneResult::Kind> Counts() const {
    std::vector<HostileSceneResult::Kind> out;
    for (std::size_t k = 0; k < counts_.size(); ++k)
      out.push_back({AttackName(static_cast<Attack>(k)), counts_[k].first, counts_[k].second});
    return out;
  }

 private:
  // One attacker: connects from its own address, attacks, and does it again once the connection
  // ends, until the good players are done.
  asio::awaitable<void> One(int index) {
    // Kinds and addresses are dealt out in turn: with ten addresses, index 13 takes kind 1 and
    // 127.0.0.5. Seeding by index gives each coroutine its own repeatable random sequence.
    const Attack kind = static_cast<Attack>(index % static_cast<int>(Attack::Count));
    const auto from = asio::ip::make_address_v4("127.0.0." + std::to_string(2 + index % options_.attackerAddresses));
    std::mt19937 random(static_cast<unsigned>(index));
    while (!stop_) {
      asio::ip::tcp::socket socket(io_);
      std::error_code ec;
      socket.open(asio::ip::tcp::v4(), ec);
      // A small receive window, so that what the server sends a peer that never reads backs up.
      if (!ec) socket.set_option(asio::socket_base::receive_buffer_size(4096), ec);
      if (!ec) socket.bind({from, 0}, ec);
      // A socket that cannot be set up or bound ends this coroutine for good, while a failed
      // connect below is simply tried again.
      if (ec) co_return;
      co_await socket.async_connect({asio::ip::make_address_v4("127.0.0.1"), port_},
                                    asio::redirect_error(asio::use_awaitable, ec));
      if (ec) continue;
      ++counts_[static_cast<std::size_t>(kind)].first;
      const bool closedByServer = co_await Strike(socket, kind, index, random);
      if (closedByServer) ++counts_[static_cast<std::size_t>(kind)].second;
      // The lock lasts until the end of this pass and no co_await follows it, so it is never held
      // while the coroutine is suspended.
      std::lock_guard lock(mutex_);
      if (!struck_[static_cast<std::size_t>(kind)]) {
        struck_[static_cast<std::size_t>(kind)] = true;
        changed_.notify_all();
      }
    }
  }

  // True when the server ended the connection.
  asio::awaitable<bool> Strike(asio::ip::tcp::socket& socket, Attack kind, int index, std::mt19937& random) {
    std::error_code ec;
    Bytes bytes;
    switch (kind) {
      case Attack::Garbage: {
        const std::string text = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        bytes.assign(text.begin(), text.end());
        break;
      }
      // The first four bytes are the length, most significant first: 0x7FFFFFF0 is announced, but
      // only the flags, the tag and one payload byte follow.
      case Attack::Oversized: bytes = {0x7F, 0xFF, 0xFF, 0xF0, 0x00, 0x02, 0x00, 0xAB}; break;
      case Attack::HalfFrame: {
        // A frame of 200 bytes of which 20 come, then nothing.
        bytes = {0x00, 0x00, 0x00, 200, 0x00, 0x03, 0x00};
        // Seven header bytes and 20 of payload make 27; the server is left waiting for the rest.
        bytes.resize(27, 0x41);
        break;
      }
      case Attack::Flood: {
        // Frames that look like the game's, for rooms it is not in and requests it never reads
        // the answers to, written for as long as the server takes them.
        Bytes batch;
        // Each pass adds four frames, so a batch holds 256 and the 100 rounds below send at most
        // 25,600. Nothing is read in between, so answers pile up against the small receive window.
        for (int i = 0; i < 64; ++i) {
          net::MessageWriter speed = WithRoom(static_cast<std::uint16_t>(1 + i % 8));
          speed.WriteSingle(3.5f);
          Add(batch, Frame(R::SpeedFactor, speed));
          Add(batch, Frame(S::PingSend, WithRoom(static_cast<std::uint16_t>(1 + i % 8))));
          Add(batch, Frame(S::GetOpenRooms));
          Add(batch, Frame(LoginSubjects::LogoutUser));
        }
        for (int round = 0; round < 100 && !stop_; ++round) {
          co_await asio::async_write(socket, asio::buffer(batch), asio::redirect_error(asio::use_awaitable, ec));
          if (ec) co_return true;
        }
        co_return false;
      }
      case Attack::UnknownTags: {
        for (std::uint16_t tag : {std::uint16_t{4000}, std::uint16_t{60000}, std::uint16_t{1023},
                                  LoginSubjects::LoginSuccess, S::JoinSuccess, std::uint16_t{511}}) {
          Add(bytes, Frame(tag, WithRoom(1)));
        }
        Add(bytes, Frame(7, WithRoom(1), net::Framing::Control));
        Add(bytes, Frame(LoginSubjects::LogoutUser));
        break;
      }
      case Attack::SignInFlood: {
        // Wrong passwords for a name of its own, and a new account whose password does not decrypt.
        Bytes garbage(512);
        for (auto& b : garbage) b = static_cast<std::uint8_t>(random());
        // Eight sign-ins and the sign-up after them make the nine answers read further down.
        for (int i = 0; i < 8; ++i) {
          net::MessageWriter login;
          login.WriteString("Guest9" + std::to_string(index)).WriteBytes(garbage).WriteString("notFb");
          Add(bytes, Frame(LoginSubjects::LoginUser, login));
        }
        net::MessageWriter add;
        add.WriteString("Guest8" + std::to_string(random() % 100000))
            .WriteBytes(garbage)
            .WriteString("notfb")
            .WriteInt64(1'000'000'000)
            .WriteString("x");
        Add(bytes, Frame(LoginSubjects::AddUser, add));
        break;
      }
      case Attack::Count: co_return false;
    }
    co_await asio::async_write(socket, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return true;
    if (kind == Attack::UnknownTags || kind == Attack::SignInFlood) {
      // The server answers what it takes and keeps the connection: read the answers, then go.
      const std::size_t answers = kind == Attack::UnknownTags ? 1 : 9;
      // One more frame than the answers is read: two in all for unknown tags, ten for the sign-in
      // flood. Leaving without reading them would end the connection before the server had
      // answered.
      for (std::size_t i = 0; i < answers + 1; ++i) {  // the id frame first
        Bytes header(7);
        co_await asio::async_read(socket, asio::buffer(header), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return true;
        // The length counts the flags byte and the two tag bytes, which are already in the header:
        // a length of 5 leaves a payload of 2. This relies on the server never sending a length
        // below 3.
        Bytes payload(((std::size_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3]) - 3);
        co_await asio::async_read(socket, asio::buffer(payload), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return true;
      }
      co_return false;
    }
    // The rest wait for the server to close the connection.
    Bytes sink(4096);
    // What arrives is thrown away; the loop ends only when a read fails, which includes the
    // server's orderly close.
    for (;;) {
      co_await socket.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return true;
    }
  }

  asio::io_context io_;
  const std::uint16_t port_;
  const HostileSceneOptions options_;
  std::atomic<bool>& stop_;
  std::vector<std::pair<std::size_t, std::size_t>> counts_;  // opened, closed by the server
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> struck_ = std::vector<bool>(static_cast<std::size_t>(Attack::Count));
};

}  // namespace

// Takes the nearest value without interpolating. With five values, p = 95 gives 0.95 * 4 + 0.5 =
// 4.3, so index 4, the largest. The sort works on the function's own copy, and the bound on the
// index covers a p slightly over 100.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

HostileSceneResult RunHostileScene(std::uint16_t port, const HostileSceneOptions& options) {
  HostileSceneResult result;
  std::atomic<bool> stop{false};
  Attackers attackers(port, options, stop);
  std::thread attackerThread;
  if (options.attackers > 0) {
    attackerThread = std::thread([&attackers] { attackers.Run(); });
    // With fewer than six hostile connections some kind would never strike, so the wait is
    // skipped. A timeout is recorded as an error, but the race is still played.
    if (options.attackers >= static_cast<int>(Attack::Count) && !attackers.WaitUntilEveryKindStruck(kAnswerTimeout))
      result.errors.push_back("the attackers did not get going within 30 s");
  }

  // Player i uses room i / 5, so a count that is not a multiple of five would index past the last
  // room: with 22 players there are rooms 0 to 3, but player 20 would ask for room 4.
  const int rooms = options.goodClients / 5;
  std::vector<std::promise<std::uint16_t>> made(static_cast<std::size_t>(rooms));
  std::vector<std::shared_future<std::uint16_t>> roomOf;
  for (auto& m : made) roomOf.push_back(m.get_future().share());
  // Each player writes only its own slot in micros and errors, and the vectors keep their size
  // while the threads run, so no lock is needed.
  std::vector<std::vector<double>> micros(static_cast<std::size_t>(options.goodClients));
  std::vector<std::string> errors(static_cast<std::size_t>(options.goodClients));
  std::vector<std::thread> players;
  for (int i = 0; i < options.goodClients; ++i) {
    // The index is captured by copy because the loop goes on changing it while the thread runs.
    players.emplace_back([&, i] {
      const auto room = static_cast<std::size_t>(i / 5);
      try {
        PlayRace(port, i, options.movesPerRider, roomOf[room], i % 5 == 0 ? &made[room] : nullptr,
                 micros[static_cast<std::size_t>(i)]);
      } catch (const std::exception& e) {
        errors[static_cast<std::size_t>(i)] = "player " + std::to_string(i) + ": " + e.what();
        // Joiners of a room whose host failed must not wait for it.
        if (i % 5 == 0) {
          // If the host failed after handing over the id, the promise is already set and
          // set_exception throws; that is ignored, since the joiners have their room.
          try {
            made[room].set_exception(std::make_exception_ptr(Failure("the host failed")));
          } catch (const std::future_error&) {
          }
        }
      }
    });
  }
  // The players finish before the hostile side is told to stop, so the load lasts through the last
  // race.
  for (auto& t : players) t.join();
  stop = true;
  if (attackerThread.joinable()) {
    attackers.Stop();
    attackerThread.join();
  }
  for (auto& e : errors) {
    if (!e.empty()) result.errors.push_back(std::move(e));
  }
  for (auto& m : micros) result.relayMicros.insert(result.relayMicros.end(), m.begin(), m.end());
  result.attacks = attackers.Counts();
  return result;
}

}  // namespace testing_support
