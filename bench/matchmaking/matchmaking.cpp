// Load driver for the room plug-in: many simulated players (protocol level, no scenes) against one
// in-process server. Each creates an account and signs in, then runs the lobby's matchmaking (ask
// for the open rooms, join the first room of its tier and mode, else a cheaper one of its mode, else
// create one), and finally leaves. A fixed number of players matchmake at the same time, as players
// arrive one after another; the players are spread over three race modes and three purses.
//
//   bench_matchmaking [players] [matchmaking at once]      (defaults 1000 and 16)
//
// Prints how many players were placed per second and the time from GetOpenRooms to JoinSuccess.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/rsa.hpp"
#include "crypto/rsa_private_key.hpp"
#include "game/rooms/room.hpp"
#include "game/rooms/room_layout_group.hpp"
#include "game/rooms/select_room.hpp"
#include "net/client.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/room_subjects.hpp"
#include "server/server.hpp"
#include "server/server_keys.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using net::LoginSubjects;
using S = net::RoomSubjects;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// Counts of what the players reached; the driver waits on them.
struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  int signedIn = 0, placed = 0, left = 0, failed = 0, matchmaking = 0;

  void Bump(int Progress::*counter, int matchmakingDelta = 0) {
    {
      std::lock_guard lock(mutex);
      ++(this->*counter);
      matchmaking += matchmakingDelta;
    }
    changed.notify_all();
  }
  template <class Pred>
  bool WaitUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(300)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return pred(*this); });
  }
};

// One simulated player. Its replies are handled on its connection's network thread.
class Player {
 public:
  Player(int index, const std::string& keyXml, Progress& progress)
      : name_("player" + std::to_string(index)),
        keyXml_(keyXml),
        progress_(progress),
        mode_(static_cast<uint8_t>(index % 3)),
        purse_(std::array<int64_t, 3>{800, 5000, 50000}[(index / 3) % 3]),
        tier_(game::SelectRoom::TierFor(purse_)),
        client_({}, net::ClientOptions{std::chrono::milliseconds(10000), std::chrono::milliseconds(10000),
                                       [](std::string_view) {}}) {
    sub_ = client_.MessageReceived.Subscribe(
        [this](const net::MessageReceivedEventArgs& e) { OnMessage(e.GetMessage()); });
  }
  ~Player() { sub_.Unsubscribe(); }

  bool Connect(uint16_t port) { return client_.Connect("127.0.0.1", port, net::AddressFamily::IPv4); }

  void SignUp() {
    net::MessageWriter w;
    w.WriteString(name_).WriteBytes(Encrypted()).WriteString("notfb").WriteInt64(0).WriteString(name_);
    Send(LoginSubjects::AddUser, w);
  }
  void Matchmake() {
    firstAsk_ = Clock::now();
    Send(S::GetOpenRooms);
  }
  void Leave() { Send(S::Leave); }

  // Filled in once the player is placed.
  bool joined = false;  // joined an existing room (false: created one)
  double waitMs = 0;    // first GetOpenRooms to JoinSuccess or CreateSuccess
  int retries = 0;      // joins refused because the room filled or went meanwhile

 private:
  std::vector<uint8_t> Encrypted() {
    const std::string password = "secret-" + name_;
    return crypto::Rsa::Encrypt(std::vector<uint8_t>(password.begin(), password.end()), keyXml_);
  }
  void Send(uint16_t tag, const net::MessageWriter& w = {}) { client_.SendMessage(net::Message::Create(tag, w)); }

  void OnMessage(const net::Message& m) {
    switch (m.Tag()) {
      case LoginSubjects::AddUserSuccess: {
        net::MessageWriter w;
        w.WriteString(name_).WriteBytes(Encrypted()).WriteString("notFb");
        Send(LoginSubjects::LoginUser, w);
        break;
      }
      case LoginSubjects::LoginSuccess: progress_.Bump(&Progress::signedIn); break;
      case LoginSubjects::AddUserFailed:
      case LoginSubjects::LoginFailed:
      case S::CreateFailed:
      case S::GetOpenRoomsFailed: progress_.Bump(&Progress::failed); break;
      case S::GetOpenRooms: Choose(m); break;
      case S::JoinFailed:
        ++retries;
        Send(S::GetOpenRooms);
        break;
      case S::JoinSuccess:
        joined = true;
        waitMs = Ms(Clock::now() - firstAsk_);
        progress_.Bump(&Progress::placed, -1);
        break;
      case S::CreateSuccess: {
        waitMs = Ms(Clock::now() - firstAsk_);
        auto r = m.GetReader();
        net::MessageWriter w;
        w.WriteUInt16(net::ReadRoom(r).Id);
        Send(S::StartGame, w);
        progress_.Bump(&Progress::placed, -1);
        break;
      }
      case S::LeaveSuccess: progress_.Bump(&Progress::left); break;
      default: break;  // members joining and leaving, the start answer
    }
  }

  // The lobby's two passes and the create path, with the game's own matching rules.
  void Choose(const net::Message& m) {
    std::vector<game::Room> rooms;
    auto r = m.GetReader();
    while (r.Remaining() > 0) rooms.push_back(net::ReadRoom(r));
    const game::Room* room = game::RoomLayoutGroup::ExactMatch(rooms, tier_, mode_);
    if (!room) room = game::RoomLayoutGroup::LowCashMatch(rooms, mode_, purse_);
    net::MessageWriter w;
    if (room) {
      w.WriteUInt16(room->Id).WriteInt32(0);
      Send(S::Join, w);
    } else {
      w.WriteString(tier_).WriteBool(true).WriteInt32(0).WriteByte(mode_);
      Send(S::Create, w);
    }
  }

  std::string name_;
  const std::string& keyXml_;
  Progress& progress_;
  uint8_t mode_;
  int64_t purse_;
  std::string tier_;
  Clock::time_point firstAsk_;
  net::Client client_;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription sub_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const int atOnce = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;

  const test_support::TempDir temp("bench-matchmaking");
  const fs::path& dir = temp.Path();
  const std::string pem = ReadFile(fs::path(GALLOPRA_SOURCE_DIR) / "tests/data/test_rsa4096_key.pem");
  server::ServerKeys::WriteFileAtomically(dir / "server_key.pem", pem, 0600);
  const std::string keyXml = crypto::RsaPrivateKey::FromPem(pem).PublicKeyXml();

  server::ServerSettings settings;
  settings.dataDir = dir;
  settings.bindAddress = "127.0.0.1";
  settings.port = 0;
  settings.hashIterations = 1000;  // the figures are about rooms, not about password hashing
  settings.logToStderr = false;
  settings.maxConnections = players + 16;
  settings.maxUnsignedPerAddress = 65535;  // every simulated player comes from loopback
  auto srv = std::make_unique<server::Server>(settings);
  srv->Start();

  Progress progress;
  std::vector<std::unique_ptr<Player>> all;
  all.reserve(players);
  for (int i = 0; i < players; ++i) {
    all.push_back(std::make_unique<Player>(i, keyXml, progress));
    if (!all.back()->Connect(srv->Port())) {
      std::fprintf(stderr, "player %d could not connect\n", i);
      return 1;
    }
  }
  std::printf("matchmaking: %d players over 3 modes and 3 purses (tiers 500, 1000, 10000), %d matchmaking at once\n",
              players, atOnce);

  const auto signInStart = Clock::now();
  for (auto& p : all) p->SignUp();
  if (!progress.WaitUntil([&](Progress& s) { return s.signedIn + s.failed >= players; }) || progress.failed > 0) {
    std::fprintf(stderr, "sign-in did not finish: %d signed in, %d failed\n", progress.signedIn, progress.failed);
    return 1;
  }
  const double signInSeconds = Seconds(Clock::now() - signInStart);
  std::printf("sign-in:     %d accounts created and signed in in %.2f s (%.0f per s)\n", players, signInSeconds,
              players / signInSeconds);

  const auto matchStart = Clock::now();
  for (auto& p : all) {
    progress.WaitUntil([&](Progress& s) { return s.matchmaking < atOnce; });
    {
      std::lock_guard lock(progress.mutex);
      ++progress.matchmaking;
    }
    p->Matchmake();
  }
  if (!progress.WaitUntil([&](Progress& s) { return s.placed + s.failed >= players; }) || progress.failed > 0) {
    std::fprintf(stderr, "matchmaking did not finish: %d placed, %d failed\n", progress.placed, progress.failed);
    return 1;
  }
  const double matchSeconds = Seconds(Clock::now() - matchStart);

  std::vector<double> joinWaits, createWaits;
  int retries = 0;
  for (auto& p : all) {
    (p->joined ? joinWaits : createWaits).push_back(p->waitMs);
    retries += p->retries;
  }
  std::printf("placed:      %d players in %.2f s: %zu joined a room, %zu created one (%d joins refused and retried)\n",
              players, matchSeconds, joinWaits.size(), createWaits.size(), retries);
  std::printf("throughput:  %.0f joins per s, %.0f players placed per s\n", joinWaits.size() / matchSeconds,
              players / matchSeconds);
  std::printf("GetOpenRooms -> JoinSuccess:   p50 %.2f ms, p99 %.2f ms (%zu joins)\n", Percentile(joinWaits, 0.5),
              Percentile(joinWaits, 0.99), joinWaits.size());
  std::printf("GetOpenRooms -> CreateSuccess: p50 %.2f ms, p99 %.2f ms (%zu rooms, %.2f players per room)\n",
              Percentile(createWaits, 0.5), Percentile(createWaits, 0.99), createWaits.size(),
              createWaits.empty() ? 0.0 : static_cast<double>(players) / static_cast<double>(createWaits.size()));

  const auto leaveStart = Clock::now();
  for (auto& p : all) p->Leave();
  if (!progress.WaitUntil([&](Progress& s) { return s.left >= players; })) {
    std::fprintf(stderr, "leaving did not finish: %d left\n", progress.left);
    return 1;
  }
  std::printf("leave:       %d players left in %.2f s\n", players, Seconds(Clock::now() - leaveStart));

  all.clear();
  srv->Stop();
  srv.reset();
  return 0;
}
