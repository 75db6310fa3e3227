// The load driver of the server-load benchmark: a process of its own holding every rider's
// connection on one epoll loop (no thread per connection), each bound to a source address from
// 127.0.0.2 to 127.0.0.254 in turn, so neither per-address limits nor the benchmark's own
// descriptors cap the count.
//
// Game mode: riders connect, sign up and in as guests (a bounded number at a time: each costs the
// server two RSA decryptions and two password hashes), form rooms of five (the first creates, the
// others join), the host starts the race, and then every rider sends a race message a second
// (speed, waypoint, jump, hurdle hit in turn), spread evenly over the second. The round trip is
// the time from a rider's send to the relay of that message coming back to it.
// Raw mode: the same frames against bench_raw_relay, after its id frame.
//
//   bench_load_driver --port N --riders N [--mode game|raw] [--key FILE] [--warmup S] [--seconds S]
//                     [--allocation-file FILE] [--rounds cue]
//
// With --rounds cue it prints "ready <n>" once set up and then runs a round for each line "go" it
// reads, until its input ends: the benchmark alternates rounds of two drivers in the same step.
// Prints one line: "result riders=.. ready=.. sent=.. samples=.. p50=.. p99=.. max=.. allocations=.."
// (microseconds; allocations in the server during the window, when a counter file was given).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/rsa.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_subjects.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kRoom = 5;
constexpr int kConnectsInFlight = 256;
constexpr int kSignInsInFlight = 48;
// Six seconds of a rider's race, a message a second: the needle stopped once a gauge cycle (the
// server relays at most one stop per cycle, and counts the next cycle from a hurdle hit), a hurdle
// hit, a jump and waypoints.
constexpr std::uint16_t kRaceTags[] = {net::RacingSubjects::SpeedFactor,  net::RacingSubjects::HitHurdle,
                                       net::RacingSubjects::myWaypointNo, net::RacingSubjects::Jump,
                                       net::RacingSubjects::myWaypointNo, net::RacingSubjects::myWaypointNo};

enum class State { Idle, Connecting, WaitId, WaitSignIn, SigningIn, SignedIn, InRoom, Racing, Failed };

struct Rider {
  int fd = -1;
  State state = State::Idle;
  std::uint16_t id = 0;
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;  // what the socket did not take yet
  bool wantsWrite = false;
  std::uint32_t sends = 0;
  Clock::time_point sentAt[16];  // of messages whose relay has not come back, oldest at `oldest`
  std::uint32_t oldest = 0, newest = 0;
};

struct Group {
  std::uint16_t roomId = 0;
  std::size_t joined = 0;  // members in the room, the host included
  bool started = false;
};

std::vector<std::uint8_t> Frame(std::uint16_t tag, const net::MessageWriter& w) {
  std::vector<std::uint8_t> f;
  net::Framing::Append(f, net::Framing::GameMessage, tag, w.Data());
  return f;
}

class Driver {
 public:
  Driver(std::uint16_t port, std::size_t riders, bool game, std::vector<std::uint8_t> secret)
      : port_(port), game_(game), secret_(std::move(secret)), riders_(riders), groups_((riders + kRoom - 1) / kRoom) {
    epoll_ = ::epoll_create1(0);
  }

  // Brings every rider to racing (or gives up on it) within `limit`.
  std::size_t Setup(Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    std::size_t nextConnect = 0;
    auto lastNote = Clock::now();
    while (Clock::now() < deadline && ready_ + failed_ < riders_.size()) {
      while (nextConnect < riders_.size() && connecting_ < kConnectsInFlight) Connect(nextConnect++);
      for (std::size_t i = 0; i < riders_.size() && signingIn_ < kSignInsInFlight && !waiting_.empty(); ++i) {
        const std::size_t r = waiting_.back();
        waiting_.pop_back();
        SignIn(r);
      }
      Poll(5);
      if (Clock::now() - lastNote > 5s) {
        std::fprintf(stderr, "  driver: %zu of %zu riders racing, %zu failed\n", ready_, riders_.size(), failed_);
        lastNote = Clock::now();
      }
    }
    return ready_;
  }

  // Every racing rider sends a message a second; round trips of sends after `warmup` are kept.
  void Run(Clock::duration warmup, Clock::duration window, const char* allocationFile) {
    std::vector<std::size_t> racing;
    for (std::size_t i = 0; i < riders_.size(); ++i) {
      if (riders_[i].state == State::Racing) racing.push_back(i);
    }
    samples_.clear();
    sentInWindow_ = 0;
    allocations_ = -1;
    const auto start = Clock::now();
    windowStart_ = start + warmup;
    const auto end = windowStart_ + window;
    std::uint64_t due = 0;
    std::uint64_t before = 0;
    bool counting = false;
    volatile std::uint64_t* counter = MapCounter(allocationFile);
    while (Clock::now() < end + 1s) {
      const auto now = Clock::now();
      if (!counting && now >= windowStart_) {
        counting = true;
        if (counter) before = *counter;
        sentInWindow_ = 0;
      }
      if (now < end && !racing.empty()) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
        const std::uint64_t target = static_cast<std::uint64_t>(elapsed) * racing.size() / 1000000;
        for (; due < target; ++due) Send(racing[due % racing.size()], now >= windowStart_);
      } else if (counter && counting && allocations_ < 0) {
        allocations_ = static_cast<long>(*counter - before);
      }
      Poll(1);
    }
    if (counter && allocations_ < 0) allocations_ = static_cast<long>(*counter - before);
  }

  void Report() {
    std::sort(samples_.begin(), samples_.end());
    auto at = [&](double q) {
      if (samples_.empty()) return 0u;
      return samples_[std::min(samples_.size() - 1, static_cast<std::size_t>(q * samples_.size()))];
    };
    std::printf("result riders=%zu ready=%zu sent=%llu samples=%zu p50=%u p99=%u max=%u allocations=%ld\n",
                riders_.size(), ready_, static_cast<unsigned long long>(sentInWindow_), samples_.size(), at(0.5),
                at(0.99), samples_.empty() ? 0u : samples_.back(), allocations_);
  }

 private:
  static volatile std::uint64_t* MapCounter(const char* path) {
    if (!path) return nullptr;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return nullptr;
    void* p = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<volatile std::uint64_t*>(p);
  }

  void Fail(std::size_t r) {
    Rider& rider = riders_[r];
    if (rider.state == State::Failed) return;
    if (rider.state == State::Connecting) --connecting_;
    if (rider.state == State::SigningIn) --signingIn_;
    if (rider.state == State::Racing) --ready_;
    rider.state = State::Failed;
    if (rider.fd >= 0) ::close(rider.fd);
    rider.fd = -1;
    ++failed_;
  }

  void Connect(std::size_t r) {
    Rider& rider = riders_[r];
    rider.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (rider.fd < 0) return Fail(r);
    const int on = 1;
    ::setsockopt(rider.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl((127u << 24) | static_cast<std::uint32_t>(2 + r % 253));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(rider.fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        (::connect(rider.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
      return Fail(r);
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLOUT;
    e.data.u64 = r;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, rider.fd, &e);
    rider.state = State::Connecting;
    rider.wantsWrite = true;
    ++connecting_;
  }

  void Write(std::size_t r, const std::uint8_t* bytes, std::size_t n) {
    Rider& rider = riders_[r];
    if (rider.fd < 0) return;
    if (rider.out.empty()) {
      const ssize_t sent = ::send(rider.fd, bytes, n, MSG_NOSIGNAL);
      if (sent < 0 && errno != EAGAIN) return Fail(r);
      const std::size_t took = sent > 0 ? static_cast<std::size_t>(sent) : 0;
      bytes += took;
      n -= took;
    }
    if (n == 0) return;
    rider.out.insert(rider.out.end(), bytes, bytes + n);
    WantWrite(r, true);
  }
  void Write(std::size_t r, const std::vector<std::uint8_t>& bytes) { Write(r, bytes.data(), bytes.size()); }

  void WantWrite(std::size_t r, bool want) {
    Rider& rider = riders_[r];
    if (rider.wantsWrite == want) return;
    rider.wantsWrite = want;
    epoll_event e{};
    e.events = EPOLLIN | (want ? EPOLLOUT : 0u);
    e.data.u64 = r;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, rider.fd, &e);
  }

  void SignIn(std::size_t r) {
    const std::string name = "Guest" + std::to_string(100000 + r);
    net::MessageWriter add;
    add.WriteString(name).WriteBytes(secret_).WriteString("notfb").WriteInt64(50000).WriteString(name);
    net::MessageWriter login;
    login.WriteString(name).WriteBytes(secret_).WriteString("notFb");
    auto bytes = Frame(net::LoginSubjects::AddUser, add);
    const auto second = Frame(net::LoginSubjects::LoginUser, login);
    bytes.insert(bytes.end(), second.begin(), second.end());
    riders_[r].state = State::SigningIn;
    ++signingIn_;
    Write(r, bytes);
  }

  void JoinRoom(std::size_t r) {
    const Group& group = groups_[r / kRoom];
    net::MessageWriter w;
    if (r % kRoom == 0) {
      w.WriteString("load " + std::to_string(r / kRoom)).WriteBool(false).WriteInt32(0).WriteByte(2);
      Write(r, Frame(net::RoomSubjects::Create, w));
    } else {
      w.WriteUInt16(group.roomId).WriteInt32(0);  // the free horse: the others must be bought first
      Write(r, Frame(net::RoomSubjects::Join, w));
    }
  }

  // The members that signed in before the room existed join once it does; the host starts the
  // race once all of its group are in.
  void GroupProgress(std::size_t g) {
    Group& group = groups_[g];
    const std::size_t first = g * kRoom, last = std::min(riders_.size(), first + kRoom);
    if (!group.roomId) return;
    std::size_t alive = 0;
    for (std::size_t r = first; r < last; ++r) {
      if (riders_[r].state == State::SignedIn && r != first) {
        riders_[r].state = State::InRoom;  // join sent; JoinSuccess counts it in
        JoinRoom(r);
      }
      if (riders_[r].state != State::Failed) ++alive;
    }
    if (!group.started && group.joined == alive && riders_[first].state == State::InRoom) {
      group.started = true;
      net::MessageWriter w;
      w.WriteUInt16(group.roomId);
      Write(first, Frame(net::RacingSubjects::StartRace, w));
    }
  }

  void Send(std::size_t r, bool inWindow) {
    Rider& rider = riders_[r];
    if (rider.state != State::Racing) return;
    const std::uint16_t tag = kRaceTags[rider.sends % std::size(kRaceTags)];
    const std::uint16_t room = game_ ? groups_[r / kRoom].roomId : 0;
    std::uint8_t frame[13];
    std::size_t n = 0;
    net::MessageWriter w;
    w.WriteUInt16(room);
    if (tag == net::RacingSubjects::SpeedFactor) w.WriteSingle(static_cast<float>(rider.sends % 90));
    if (tag == net::RacingSubjects::myWaypointNo) w.WriteInt32(static_cast<std::int32_t>(rider.sends));
    const auto payload = w.Data();
    const auto length = static_cast<std::uint32_t>(3 + payload.size());
    frame[n++] = 0, frame[n++] = 0, frame[n++] = static_cast<std::uint8_t>(length >> 8);
    frame[n++] = static_cast<std::uint8_t>(length);
    frame[n++] = net::Framing::GameMessage;
    frame[n++] = static_cast<std::uint8_t>(tag >> 8), frame[n++] = static_cast<std::uint8_t>(tag);
    std::memcpy(frame + n, payload.data(), payload.size());
    n += payload.size();
    ++rider.sends;
    if (rider.newest - rider.oldest == 16) ++rider.oldest;  // sixteen behind: forget the oldest
    rider.sentAt[rider.newest++ % 16] = Clock::now();
    if (inWindow) ++sentInWindow_;
    Write(r, frame, n);
  }

  void OnFrame(std::size_t r, std::uint8_t flags, std::uint16_t tag, const std::uint8_t* p, std::size_t n) {
    Rider& rider = riders_[r];
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]); };
    if (flags == net::Framing::Control) {
      if (tag != net::Framing::ClientIdTag || n < 2 || rider.state != State::WaitId) return;
      rider.id = u16(0);
      if (game_) {
        rider.state = State::WaitSignIn;
        waiting_.push_back(r);
      } else {
        rider.state = State::Racing;
        ++ready_;
      }
      return;
    }
    using L = net::LoginSubjects;
    using R = net::RoomSubjects;
    switch (tag) {
      case L::LoginSuccess:
        if (rider.state != State::SigningIn) return;
        --signingIn_;
        rider.state = State::SignedIn;
        if (r % kRoom == 0) {
          rider.state = State::InRoom;
          JoinRoom(r);
        }
        GroupProgress(r / kRoom);
        return;
      case L::LoginFailed:
      case R::CreateFailed:
      case R::JoinFailed: return Fail(r);
      case R::CreateSuccess:
        if (n >= 2) groups_[r / kRoom].roomId = u16(0);
        ++groups_[r / kRoom].joined;
        GroupProgress(r / kRoom);
        return;
      case R::JoinSuccess:
        ++groups_[r / kRoom].joined;
        GroupProgress(r / kRoom);
        return;
      case net::RacingSubjects::StartRace:
        if (rider.state == State::InRoom) {
          rider.state = State::Racing;
          ++ready_;
        }
        return;
      default: break;
    }
    const bool relay = std::find(std::begin(kRaceTags), std::end(kRaceTags), tag) != std::end(kRaceTags);
    if (!relay || n < 2 || u16(0) != rider.id || rider.oldest == rider.newest) return;
    const auto sent = rider.sentAt[rider.oldest++ % 16];
    if (sent >= windowStart_ && windowStart_ != Clock::time_point{}) {
      samples_.push_back(static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count()));
    }
  }

  void OnReadable(std::size_t r) {
    Rider& rider = riders_[r];
    std::uint8_t buffer[16384];
    for (;;) {
      const ssize_t got = ::recv(rider.fd, buffer, sizeof buffer, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN)) return Fail(r);
      if (got < 0) break;
      rider.in.insert(rider.in.end(), buffer, buffer + got);
      if (static_cast<std::size_t>(got) < sizeof buffer) break;
    }
    std::size_t at = 0;
    while (rider.in.size() - at >= 7 && riders_[r].state != State::Failed) {
      const std::uint8_t* p = rider.in.data() + at;
      const std::size_t length = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (p[2] << 8) | p[3];
      if (length < 3 || length > net::Framing::MaxFrameLength) return Fail(r);
      if (rider.in.size() - at < 4 + length) break;
      const std::uint16_t tag = static_cast<std::uint16_t>((p[5] << 8) | p[6]);
      OnFrame(r, p[4], tag, p + 7, length - 3);
      at += 4 + length;
    }
    if (riders_[r].state != State::Failed) rider.in.erase(rider.in.begin(), rider.in.begin() + static_cast<long>(at));
  }

  void OnWritable(std::size_t r) {
    Rider& rider = riders_[r];
    if (rider.state == State::Connecting) {
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(rider.fd, SOL_SOCKET, SO_ERROR, &error, &size);
      --connecting_;
      if (error) {
        ++connecting_;
        return Fail(r);
      }
      rider.state = State::WaitId;
    }
    while (!rider.out.empty()) {
      const ssize_t sent = ::send(rider.fd, rider.out.data(), rider.out.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EAGAIN) return;
      if (sent <= 0) return Fail(r);
      rider.out.erase(rider.out.begin(), rider.out.begin() + sent);
    }
    WantWrite(r, false);
  }

  void Poll(int timeoutMs) {
    epoll_event events[512];
    const int n = ::epoll_wait(epoll_, events, 512, timeoutMs);
    for (int i = 0; i < n; ++i) {
      const std::size_t r = events[i].data.u64;
      if (riders_[r].state == State::Failed) continue;
      if (events[i].events & (EPOLLOUT | EPOLLERR)) OnWritable(r);
      if (riders_[r].state != State::Failed && (events[i].events & (EPOLLIN | EPOLLHUP))) OnReadable(r);
    }
  }

  const std::uint16_t port_;
  const bool game_;
  const std::vector<std::uint8_t> secret_;
  int epoll_ = -1;
  std::vector<Rider> riders_;
  std::vector<Group> groups_;
  std::vector<std::size_t> waiting_;  // connected, waiting for their turn to sign in
  int connecting_ = 0;
  int signingIn_ = 0;
  std::size_t ready_ = 0;
  std::size_t failed_ = 0;
  Clock::time_point windowStart_{};
  std::uint64_t sentInWindow_ = 0;
  std::vector<std::uint32_t> samples_;
  long allocations_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  std::size_t riders = 100;
  bool game = true;
  std::string keyFile;
  const char* allocationFile = nullptr;
  double warmup = 3, seconds = 10;
  bool rounds = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--port") port = static_cast<std::uint16_t>(std::stoi(v));
    else if (a == "--riders") riders = std::stoul(v);
    else if (a == "--mode") game = v != "raw";
    else if (a == "--key") keyFile = v;
    else if (a == "--warmup") warmup = std::stod(v);
    else if (a == "--seconds") seconds = std::stod(v);
    else if (a == "--allocation-file") allocationFile = argv[i + 1];
    else if (a == "--rounds") rounds = v == "cue";
  }
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  std::vector<std::uint8_t> secret;
  if (game) {
    std::ifstream in(keyFile);
    std::ostringstream xml;
    xml << in.rdbuf();
    const std::string password = "load-password";
    secret = crypto::Rsa::Encrypt(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
        xml.str());
  }
  Driver driver(port, riders, game, std::move(secret));
  const auto setupStart = Clock::now();
  const std::size_t ready = driver.Setup(std::chrono::seconds(60 + riders / 50));
  std::fprintf(stderr, "  driver: %zu of %zu riders racing after %.1f s\n", ready, riders,
               std::chrono::duration<double>(Clock::now() - setupStart).count());
  const auto toClock = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  if (!rounds) {
    driver.Run(toClock(warmup), toClock(seconds), allocationFile);
    driver.Report();
    return 0;
  }
  // Rounds on cue: "ready" once set up, then a round (and its result line) for each "go" read.
  std::printf("ready %zu\n", ready);
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin) && std::string(line).rfind("go", 0) == 0) {
    driver.Run(toClock(warmup), toClock(seconds), allocationFile);
    driver.Report();
    std::fflush(stdout);
  }
  return 0;
}
