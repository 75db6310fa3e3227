// A whole five-horse online race on the simulated clock, as fast as the client can run it: the
// player's horse, two copies of other players' horses, two computer riders, five lanes of 443
// waypoints, 475 markers and hurdles. The player's requests go to a loopback stand-in that swallows
// them; the relays a server would send back (the player's own, and the other players' gauge hits,
// jumps, hurdle hits and progress reports) are synthesised and handed over between frames, as the
// connection hands them over. Prints the simulated race seconds per wall second and the heap
// allocations per frame after the start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/allocation_counter.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/resources.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/jump_ai.hpp"
#include "game/race/racing_manager.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/room_manager.hpp"
#include "game/scenes/splash_scene.hpp"
#include "net/framing.hpp"
#include "net/message.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"

namespace {

using S = net::RacingSubjects;
using engine::GameObject;
using engine::Vector3;

constexpr float kPi = 3.14159265f;
constexpr float kStraight = 300;
constexpr float kCentreRadius = 60;
constexpr int kLanes = 5;
constexpr float kLaneWidth = 3;
constexpr int kWaypoints = 443;
constexpr int kMarkers = 475;
constexpr int kHurdlesPerLane = 8;
constexpr uint16_t kMe = 1;
constexpr uint16_t kRoom = 9;

// A point of the oval at `radius` from the centre line of the curves, `u` of the way round, and the
// heading there in degrees.
struct Place {
  Vector3 at;
  float yaw;
};
Place OnOval(float u, float radius) {
  const float curve = kPi * kCentreRadius;
  const float s = std::fmod(u, 1.0f) * (2 * kStraight + 2 * curve);
  if (s < kStraight) return {{radius, 0, s}, 0};
  if (s < kStraight + curve) {
    const float a = (s - kStraight) / kCentreRadius;
    return {{radius * std::cos(a), 0, kStraight + radius * std::sin(a)}, -a * 180 / kPi};
  }
  if (s < 2 * kStraight + curve) return {{-radius, 0, kStraight - (s - kStraight - curve)}, 180};
  const float a = (s - 2 * kStraight - curve) / kCentreRadius;
  return {{-radius * std::cos(a), 0, -radius * std::sin(a)}, 180 - a * 180 / kPi};
}
float LaneRadius(int lane) { return kCentreRadius - 2 * kLaneWidth + kLaneWidth * lane; }

GameObject* Lane(int lane) {
  auto* parent = GameObject::Create("lane");
  for (int i = 0; i < kWaypoints; ++i) {
    auto* wp = GameObject::Create("wp", &parent->transform());
    wp->transform().SetPosition(OnOval(static_cast<float>(i) / kWaypoints, LaneRadius(lane)).at);
  }
  return parent;
}

// A trigger across the whole track at `u`.
void Marker(const std::string& name, const std::string& tag, float u) {
  const Place p = OnOval(u, kCentreRadius);
  auto* m = GameObject::Create(name);
  m->SetTag(tag);
  m->transform().SetPosition(p.at);
  m->transform().SetRotation(engine::Quaternion::AngleAxis(p.yaw, {0, 1, 0}));
  auto* c = m->AddComponent<engine::BoxCollider>();
  c->isTrigger = true;
  c->size = {kLanes * kLaneWidth + 2, 4, 0.2f};
}

// The race scene's hurdle: a knocked hurdle is removed 4 s later.
struct HurdleRemoval : engine::Component {
  void OffObstacle() { engine::Destroy(&gameObject(), 4); }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"OffObstacle", &HurdleRemoval::OffObstacle}};
    return table;
  }
};

// A hurdle of one lane: a capsule trigger across it on a body without gravity until knocked.
void Hurdle(int lane, float u) {
  const Place p = OnOval(u, LaneRadius(lane));
  auto* h = GameObject::Create("dandag");
  h->transform().SetPosition(p.at);
  h->transform().SetRotation(engine::Quaternion::AngleAxis(p.yaw, {0, 1, 0}));
  auto* c = h->AddComponent<engine::CapsuleCollider>();
  c->isTrigger = true;
  c->direction = 0;
  c->height = kLaneWidth - 0.5f;
  c->radius = 0.3f;
  h->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
  // Its message table is built once, on first use: here, not at the first knock in the race.
  h->AddComponent<HurdleRemoval>()->Messages();
}

// What the horse's animation and effects do with the followers' messages, and the player's
// requests that need a relay back: kept for the race loop to answer.
struct HorseBody : engine::Component {
  int hurdleHits = 0;
  int reports = 0;
  int32_t lastReport = 0;
  void jump() { GetComponent<engine::Animator>()->Play("Jump"); }
  void Effect() {}
  void SendHitHurdles() { ++hurdleHits; }
  void SendmyWayPointsNo(int32_t n) {
    ++reports;
    lastReport = n;
  }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"jump", &HorseBody::jump},
                                            {"nitroOn", &HorseBody::Effect},
                                            {"nitroOff", &HorseBody::Effect},
                                            {"badFx", &HorseBody::Effect},
                                            {"death", &HorseBody::Effect},
                                            {"LapCompleteNow", &HorseBody::Effect},
                                            {"CompRoundPosi", &HorseBody::Effect},
                                            {"SendHitHurdles", &HorseBody::SendHitHurdles},
                                            {"SendmyWayPointsNo", &HorseBody::SendmyWayPointsNo}};
    return table;
  }
};

engine::AnimatorControllerPtr HorseAnimations() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "horse";
  c->parameters = {{"stop", engine::AnimatorParameterType::Bool}};
  c->states = {{"Run", 1, true}, {"Jump", 0.9f, false}};
  engine::AnimatorTransition back;
  back.from = "Jump";
  back.to = "Run";
  back.hasExitTime = true;
  c->transitions = {back};
  return c;
}

template <class Follower>
GameObject* Horse(const std::string& tag, int lane) {
  auto* h = GameObject::Create("horse");
  h->SetTag(tag);
  h->transform().SetPosition(OnOval(0, LaneRadius(lane)).at);
  h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* box = h->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {1, 2, 2};
  h->AddComponent<engine::Animator>(HorseAnimations());
  h->AddComponent<HorseBody>();
  h->AddComponent<Follower>();
  h->SendMessage("swp", Lane(lane));
  return h;
}

// The server's relay of one racing message: the sender's id, then the rest.
net::Message Relay(uint16_t tag, uint16_t sender, float angle = 0, int32_t number = 0) {
  net::MessageWriter w;
  w.WriteUInt16(sender);
  if (tag == S::SpeedFactor) w.WriteSingle(angle);
  if (tag == S::myWaypointNo) w.WriteInt32(number);
  return net::Message::Create(tag, w);
}

// Takes the client's one connection on a loopback port, gives it its id and swallows what it sends.
class Sink {
 public:
  Sink() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_, 1);
    std::vector<uint8_t> idFrame;
    const uint8_t id[2] = {0, kMe};
    net::Framing::Append(idFrame, net::Framing::Control, net::Framing::ClientIdTag, id);
    thread_ = std::thread([this, idFrame] {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      ::send(fd, idFrame.data(), idFrame.size(), MSG_NOSIGNAL);
      static char buffer[4096];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        received_.fetch_add(static_cast<size_t>(n), std::memory_order_relaxed);
      ::close(fd);
    });
  }
  ~Sink() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
  }
  uint16_t port() const { return port_; }
  // Waits until nothing more has arrived for a while (at most two seconds): what the client sent
  // has gone through its network thread.
  void WaitQuiet() const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    size_t seen = received_.load();
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const size_t now = received_.load();
      if (now != seen) {
        seen = now;
        quietSince = std::chrono::steady_clock::now();
      } else if (seen > 0 && std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(30)) {
        return;
      }
    }
  }

 private:
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<size_t> received_{0};
  std::thread thread_;
};

// The time the calling thread has run, which a busy machine's other work does not add to.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  Sink sink;
  {
    engine::World world(engine::WorldOptions::Quiet());
    world.resources().SetText("build_settings", "{}");
    auto& settings = game::BuildSettings::Current();
    settings.serverAddress = "127.0.0.1";
    settings.serverPort = sink.port();
    world.scenes().SetBuildList({{"Splash", [] { game::CreateConnectionObject(); }}, {"Login", {}}});
    world.scenes().LoadNow(0);
    const auto connectBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (world.scenes().activeName() != "Login" && std::chrono::steady_clock::now() < connectBy) {
      world.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (world.scenes().activeName() != "Login") {
      std::fprintf(stderr, "race_sim: the client did not connect to its loopback stand-in\n");
      return 1;
    }

    auto& gm = game::GameManager::Instance();
    gm.isTrainingMode = false;
    gm.MyPlayer = std::make_shared<game::Player>();
    gm.MyPlayer->Id = kMe;
    gm.MyPlayer->IsHost = true;
    game::Room room;
    room.Id = kRoom;
    game::RoomManager::CurrentRoom() = room;

    // The track: hurdles on every lane with a jump mark for the computer riders before each, the
    // finish line, and plain markers (camera and sound zones) up to the marker count.
    const float hurdleAt[kHurdlesPerLane] = {0.05f, 0.12f, 0.19f, 0.26f, 0.55f, 0.62f, 0.69f, 0.76f};
    int markers = 0;
    for (int lane = 0; lane < kLanes; ++lane)
      for (float u : hurdleAt) Hurdle(lane, u);
    for (float u : hurdleAt) {
      Marker("jumpMark", "AiHurdle", u - 0.004f);
      ++markers;
    }
    Marker("finish", "Finish", 0.985f);
    ++markers;
    for (int i = 0; markers < kMarkers; ++i, ++markers)
      Marker("zone", "Untagged", 0.002f + 0.98f * i / (kMarkers - 10));

    // The field: the player's horse, two other players' copies, two computer riders.
    const float typeSpeed[kLanes] = {11.2f, 12, 10.8f, 11.5f, 10.5f};
    GameObject* horses[kLanes];
    horses[0] = Horse<game::WayPoints>("myPlayer", 0);
    horses[1] = Horse<game::WayPointAi>("OtherHorse", 1);
    horses[2] = Horse<game::WayPointAi>("OtherHorse", 2);
    horses[3] = Horse<game::WayPointAi>("AiHorse", 3);
    horses[4] = Horse<game::WayPointAi>("AiHorse", 4);
    game::RacingSpeedFactor* speeds[3];
    for (int i = 0; i < 3; ++i) {
      speeds[i] = horses[i]->AddComponent<game::RacingSpeedFactor>();
      horses[i]->SendMessage("ClientId", uint32_t{kMe} + i);
    }
    for (int i = 3; i < kLanes; ++i) {
      horses[i]->AddComponent<game::JumpAi>();
      horses[i]->SendMessage("AssignAiName", std::string(i == 3 ? "Comet4821" : "Blaze0937"));
    }
    for (int i = 0; i < kLanes; ++i) horses[i]->SendMessage("SpeedVariation", typeSpeed[i]);
    world.RunFrames(2);

    // The relays, made before the start: every gauge reading a player may send, hurdle hits and
    // jumps, and a progress report for every waypoint of the other players' horses.
    std::mt19937 random(443);
    std::uniform_real_distribution<float> gauge(-60, 60);
    std::vector<net::Message> speedRelays[3];
    std::vector<net::Message> reportRelays[3];
    for (int p = 0; p < 3; ++p) {
      for (int k = 0; k < 64; ++k) speedRelays[p].push_back(Relay(S::SpeedFactor, kMe + p, gauge(random)));
      for (int n = 0; n <= kWaypoints; ++n) reportRelays[p].push_back(Relay(S::myWaypointNo, kMe + p, 0, n));
    }
    std::array<net::Message, 3> hurdleRelays, jumpRelays;
    for (int p = 0; p < 3; ++p) {
      hurdleRelays[p] = Relay(S::HitHurdle, kMe + p);
      jumpRelays[p] = Relay(S::Jump, kMe + p);
    }
    auto relay = [&](const net::Message& m) {
      for (auto* s : speeds) s->OnRacingMessage(m);
    };
    auto* own = horses[0]->GetComponent<game::WayPoints>();
    auto* ownBody = horses[0]->GetComponent<HorseBody>();
    game::WayPointAi* others[4];
    for (int i = 1; i < kLanes; ++i) others[i - 1] = horses[i]->GetComponent<game::WayPointAi>();
    auto allDone = [&] {
      if (!own->isComp) return false;
      for (auto* o : others)
        if (!o->isComp) return false;
      return true;
    };

    // The race scene listens for the finishers and the gauge's lock; the host asks for the computer
    // riders and starts the race (the requests go out through the same connection as the race's).
    int finishers = 0;
    auto ownLap = game::WayPoints::onOnLapComp().Subscribe([&](float, int32_t) { ++finishers; });
    auto riderLap =
        game::WayPointAi::AiLapComp().Subscribe([&](const std::string&, float, float, int32_t) { ++finishers; });
    int gaugeChanges = 0;
    auto unlocks = game::RacingSpeedFactor::onHitBtn().Subscribe([&] { ++gaugeChanges; });
    auto locks = game::RacingSpeedFactor::offHitBtn().Subscribe([&] { ++gaugeChanges; });
    // A session's requests (sign-in, purse, room) went through the connection before the race.
    game::RoomManager::UpdateMyCash(50000, "bench-player");
    game::RacingManager::OnAiGenerate();
    game::RacingManager::StartGame();
    for (auto* h : horses) {
      h->SendMessage("resume");
      h->SendMessage("StarRaceTimer");
    }
    // Those requests were written before the race: the network thread's first writes (and the
    // memory it keeps for the next ones) belong to the session, not to the race's frames.
    sink.WaitQuiet();
    const double startTime = world.frameTime().time();
    const bench::Allocations startAllocations = bench::AllocationCount();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    long frames = 0;
    int speedUsed[3] = {};
    int hurdlesAnswered = 0, reportsAnswered = 0;
    while (!allDone() && frames < 60L * 400) {
      world.RunFrame();
      ++frames;
      // The player presses on the gauge every five seconds; the others at their own moments.
      for (int p = 0; p < 3; ++p) {
        if (frames % 300 != 40 + 90 * p || speedUsed[p] == 64) continue;
        if (p == 0) horses[0]->SendMessage("hit", 0.0f);  // the request; the relay below applies it
        relay(speedRelays[p][speedUsed[p]++]);
      }
      // The player jumps now and then (the relay of his own jump is ignored); so do the others,
      // and now and then they hit a hurdle.
      if (frames % 700 == 350) {
        horses[0]->SendMessage("JumpCall");
        for (int p = 0; p < 3; ++p) relay(jumpRelays[p]);
      }
      if (frames % 1100 == 500) relay(hurdleRelays[1 + (frames / 1100) % 2]);
      // The server's echo of the player's own hurdle hits and reports.
      for (; hurdlesAnswered < ownBody->hurdleHits; ++hurdlesAnswered) relay(hurdleRelays[0]);
      for (; reportsAnswered < ownBody->reports; ++reportsAnswered)
        relay(reportRelays[0][std::clamp(ownBody->lastReport, 0, kWaypoints)]);
      // The other players' reports every six seconds: their horses run a little ahead or behind
      // their copies here.
      for (int p = 1; p < 3; ++p) {
        if (frames % 360 != 100 * p || others[p - 1]->isComp) continue;
        static constexpr int kDrift[] = {0, 2, -1, 3, -2, 1};
        const int n = std::clamp(others[p - 1]->point + kDrift[(frames / 360) % 6], 0, kWaypoints);
        relay(reportRelays[p][n]);
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    // Every allocation of the process counts: the connection's thread and the runtime's as well.
    const long allocations = (bench::AllocationCount() - startAllocations).total;
    const double simulated = world.frameTime().time() - startTime;
    if (!allDone()) {
      std::fprintf(stderr, "race_sim: the race did not end within %ld frames\n", frames);
      return 1;
    }
    if (std::getenv("RACE_SIM_DEBUG")) {
      std::fprintf(stderr,
                   "finishers heard %d, gauge changes %d; frames %ld sim %.1f own finish %d hurdles %d reports %d; "
                   "race loop %.2f us of the thread's time per frame; others:",
                   finishers, gaugeChanges, frames, simulated, own->isFinish, ownBody->hurdleHits, ownBody->reports,
                   cpu * 1e6 / static_cast<double>(frames));
      for (auto* o : others) std::fprintf(stderr, " finish %d point %d", o->isFinish, o->point);
      std::fprintf(stderr, "\n");
    }
    std::printf("race_sim: %.0fx real time, %.3g allocations per frame\n", simulated / wall,
                static_cast<double>(allocations) / static_cast<double>(frames));
  }
  return 0;
}
