// Memory and connection figures of gallopra-server, run as its own process on a loopback port and
// measured by its resident set (VmRSS):
//   1. idle connections: memory per connection at 1,000 and 5,000, and what stays after they close;
//   2. 200 signed-in clients that ask for the room list over and over and never read: peak memory,
//      and memory after they left;
//   3. idle connections against a limit of --limit (default 4096): opened in steps up to 1.5 times
//      the limit; after each step a new client must get its id frame within 100 ms;
//   4. riders racing (bench/server_load/load_phase.cpp): the relay's round trip against a plain Asio
//      relay, the server's allocations per relayed message, stepping up the count of riders; it
//      ends with the summary line "server_load: ...".
//
//   bench_server_load [--server PATH] [--limit N] [--phase idle|silent|full|load] [--steps N,N,..]
//                     [-- extra server options]
//
// Every figure printed is measured in this run. Loopback only; every loop is bounded in count and time.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_load/load_phase.hpp"
#include "bench/server_load/server_process.hpp"
#include "crypto/rsa.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "net/room_subjects.hpp"

namespace {

namespace fs = std::filesystem;
using bench::ServerProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int Connect(std::uint16_t port, int receiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads exactly `n` bytes within `timeout`; false on a close, an error or the time running out.
bool ReadExactly(int fd, std::uint8_t* out, std::size_t n, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < n) {
    const int left = static_cast<int>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return false;
    const ssize_t r = ::recv(fd, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// The next frame's tag and payload, or false.
bool ReadFrame(int fd, std::uint16_t& tag, std::vector<std::uint8_t>& payload, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  std::uint8_t head[7];
  if (!ReadExactly(fd, head, 7, deadline)) return false;
  const std::uint32_t length = (std::uint32_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
  if (length < 3 || length > net::Framing::MaxFrameLength) return false;
  tag = static_cast<std::uint16_t>((head[5] << 8) | head[6]);
  payload.resize(length - 3);
  return payload.empty() || ReadExactly(fd, payload.data(), payload.size(), deadline);
}

bool ReadIdFrame(int fd, Clock::duration timeout) {
  std::uint16_t tag = 0;
  std::vector<std::uint8_t> payload;
  return ReadFrame(fd, tag, payload, timeout) && tag == net::Framing::ClientIdTag;
}

std::vector<std::uint8_t> Frame(std::uint16_t tag, const net::MessageWriter& w) {
  std::vector<std::uint8_t> f;
  net::Framing::Append(f, net::Framing::GameMessage, tag, w.Data());
  return f;
}

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<std::uint8_t> SignUpInAndCreate(const std::string& keyXml, const std::string& name, bool create) {
  const std::string password = "pw-" + name;
  const std::vector<std::uint8_t> secret = crypto::Rsa::Encrypt(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), keyXml);
  std::vector<std::uint8_t> bytes;
  net::MessageWriter add;
  add.WriteString(name).WriteBytes(secret).WriteString("notfb").WriteInt64(50000).WriteString(name);
  auto f = Frame(net::LoginSubjects::AddUser, add);
  bytes.insert(bytes.end(), f.begin(), f.end());
  net::MessageWriter login;
  login.WriteString(name).WriteBytes(secret).WriteString("notFb");
  f = Frame(net::LoginSubjects::LoginUser, login);
  bytes.insert(bytes.end(), f.begin(), f.end());
  if (create) {
    net::MessageWriter room;
    std::string roomName = "room of " + name;
    roomName.resize(32, '.');
    room.WriteString(roomName).WriteBool(true).WriteInt32(0).WriteByte(0);
    f = Frame(net::RoomSubjects::Create, room);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  return bytes;
}

void CloseAll(std::vector<int>& fds) {
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  fds.clear();
}

// 1. Idle connections.
// Gives the memory per connection at the last count (KiB), or a negative number.
double IdlePhase(const std::string& binary, const std::vector<std::string>& extra) {
  ServerProcess server(binary, extra);
  if (!server.Port()) return -1;
  double perConnection = -1;
  const long base = server.SettledRssKiB();
  std::vector<int> fds;
  std::printf("idle connections (server RSS %ld KiB at start)\n", base);
  for (int target : {1000, 5000}) {
    int failed = 0;
    while (static_cast<int>(fds.size()) < target) {
      const int fd = Connect(server.Port());
      if (fd < 0 || !ReadIdFrame(fd, 2s)) {
        if (fd >= 0) ::close(fd);
        if (++failed > 50) break;
        continue;
      }
      fds.push_back(fd);
    }
    const long rss = server.SettledRssKiB();
    perConnection = fds.empty() ? -1 : static_cast<double>(rss - base) / static_cast<double>(fds.size());
    std::printf("  %5zu idle: RSS %8ld KiB, %6.2f KiB per connection%s\n", fds.size(), rss, perConnection,
                failed > 50 ? " (more were not answered)" : "");
  }
  CloseAll(fds);
  std::this_thread::sleep_for(500ms);
  std::printf("  after they closed: RSS %ld KiB (%+ld KiB against the start)\n", server.SettledRssKiB(),
              server.SettledRssKiB() - base);
  return perConnection;
}

// 2. Never-reading clients.
void SilentPhase(const std::string& binary, const std::vector<std::string>& extra) {
  constexpr int kClients = 200;
  constexpr int kRequestsEach = 2000;
  ServerProcess server(binary, extra);
  if (!server.Port()) return;
  const long base = server.SettledRssKiB();
  std::vector<int> fds;
  for (int i = 0; i < kClients; ++i) {
    const int fd = Connect(server.Port(), 4096);
    if (fd < 0) break;
    fds.push_back(fd);
    SendAll(fd, SignUpInAndCreate(server.KeyXml(), "silent" + std::to_string(i), true));
  }
  // A reading client waits until every silent client has its room (at most 60 s).
  const int watcher = Connect(server.Port());
  ReadIdFrame(watcher, 2s);
  SendAll(watcher, SignUpInAndCreate(server.KeyXml(), "watcher", false));
  std::size_t listed = 0;
  std::vector<std::uint8_t> payload;
  std::uint16_t tag = 0;
  const auto setupDeadline = Clock::now() + 60s;
  while (Clock::now() < setupDeadline && listed < fds.size()) {
    net::MessageWriter none;
    SendAll(watcher, Frame(net::RoomSubjects::GetOpenRooms, none));
    while (ReadFrame(watcher, tag, payload, 5s) && tag != net::RoomSubjects::GetOpenRooms &&
           tag != net::RoomSubjects::GetOpenRoomsFailed) {
    }
    if (tag == net::RoomSubjects::GetOpenRooms) {
      // Each record: id, name (count and 64 bytes), mode, capacity, count.
      listed = payload.size() / (2 + 4 + 64 + 3);
    }
    if (listed < fds.size()) std::this_thread::sleep_for(100ms);
  }
  const std::size_t answerBytes = payload.size();

  std::atomic<bool> sampling{true};
  std::atomic<long> peak{server.RssKiB()};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), server.RssKiB());
      std::this_thread::sleep_for(10ms);
    }
  });
  // Each silent client asks for the list again and again without reading (bounded: 30 s).
  net::MessageWriter none;
  const auto request = Frame(net::RoomSubjects::GetOpenRooms, none);
  std::vector<std::uint8_t> burst;
  for (int i = 0; i < 50; ++i) burst.insert(burst.end(), request.begin(), request.end());
  for (int fd : fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<int> sent(fds.size(), 0);
  std::vector<std::size_t> offset(fds.size(), 0);  // into the burst, so frames stay whole
  const auto sendDeadline = Clock::now() + 60s;
  for (bool more = true; more && Clock::now() < sendDeadline;) {
    more = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (sent[i] < 0 || sent[i] >= kRequestsEach) continue;
      const ssize_t n = ::send(fds[i], burst.data() + offset[i], burst.size() - offset[i], MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        sent[i] = -1;  // dropped by the server
        continue;
      }
      if (n > 0) offset[i] += static_cast<std::size_t>(n);
      if (offset[i] == burst.size()) {
        offset[i] = 0;
        sent[i] += 50;
      }
      more = true;
    }
  }
  std::size_t requests = 0;
  for (int n : sent) requests += static_cast<std::size_t>(std::max(n, 0));
  // The server may still be working through what it was sent: wait until the peak has not risen
  // for 3 s (at most 30 s).
  {
    long seen = peak.load();
    auto rose = Clock::now();
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline && Clock::now() - rose < 3s) {
      std::this_thread::sleep_for(100ms);
      if (peak.load() > seen + seen / 100) {
        seen = peak.load();
        rose = Clock::now();
      }
    }
  }
  const long peakWhileConnected = peak.load();
  CloseAll(fds);
  ::close(watcher);
  // Until the server has closed every one of them (at most 60 s).
  const auto closeStart = Clock::now();
  while (Clock::now() - closeStart < 60s &&
         CountOf(server.Log(), " disconnected: ") < static_cast<std::size_t>(kClients) + 1) {
    std::this_thread::sleep_for(100ms);
  }
  const double closeMs = Ms(Clock::now() - closeStart);
  sampling = false;
  sampler.join();
  const long after = server.SettledRssKiB();
  const std::string log = server.Log();
  std::printf(
      "never-reading clients: %d signed in, %zu rooms listed (%zu bytes per answer), %zu requests sent (at most %d "
      "each)\n",
      kClients, listed, answerBytes, requests, kRequestsEach);
  std::printf("  RSS at start %ld KiB, peak %ld KiB (%+ld), after they left and were closed %ld KiB (%+ld)\n", base,
              std::max(peakWhileConnected, peak.load()), std::max(peakWhileConnected, peak.load()) - base, after,
              after - base);
  std::printf("  dropped for not reading: %zu; connections closed when measured: %zu of %d, %.0f ms after they left\n",
              CountOf(log, "the client does not read"), CountOf(log, " disconnected: "), kClients + 1, closeMs);
}

// 3. Idle connections against the connection limit.
void FullPhase(const std::string& binary, const std::vector<std::string>& extra, int limit) {
  std::vector<std::string> args = extra;
  args.insert(args.end(), {"--max-connections", std::to_string(limit)});
  ServerProcess server(binary, args);
  if (!server.Port()) return;
  std::vector<int> fds;
  const int step = std::max(1, limit / 8);
  int heldWhileAnswering = 0;
  std::printf("idle connections against a limit of %d\n", limit);
  while (static_cast<int>(fds.size()) < limit + limit / 2) {
    for (int i = 0; i < step; ++i) {
      const int fd = Connect(server.Port());
      if (fd >= 0) fds.push_back(fd);
    }
    std::this_thread::sleep_for(200ms);
    const auto start = Clock::now();
    const int probe = Connect(server.Port());
    const bool answered = probe >= 0 && ReadIdFrame(probe, 1s);
    const double ms = Ms(Clock::now() - start);
    if (probe >= 0) ::close(probe);
    // Connections the server still holds: those it has not closed.
    int held = 0;
    for (int fd : fds) {
      pollfd p{fd, POLLRDHUP, 0};
      if (::poll(&p, 1, 0) == 0) ++held;
    }
    std::printf(
        "  %5zu opened, %5d held: a new client is %s\n", fds.size(), held,
        answered ? (std::to_string(ms).substr(0, 6) + " ms to its id frame").c_str() : "not answered within 1 s");
    if (answered && ms <= 100.0) heldWhileAnswering = std::max(heldWhileAnswering, held);
  }
  std::printf("  most idle connections held while a new client is answered within 100 ms: %d\n", heldWhileAnswering);
  CloseAll(fds);
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = GALLOPRA_SERVER_BINARY;
  std::string phase = "all";
  int limit = 4096;
  std::vector<int> steps = bench::ParseSteps("1000,2500,5000,10000,15000,19000");
  std::vector<std::string> extra = {"--max-unsigned-per-address", "65535"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--server" && i + 1 < argc) binary = argv[++i];
    else if (a == "--limit" && i + 1 < argc) limit = std::stoi(argv[++i]);
    else if (a == "--phase" && i + 1 < argc) phase = argv[++i];
    else if (a == "--steps" && i + 1 < argc) steps = bench::ParseSteps(argv[++i]);
    else if (a == "--") {
      extra.insert(extra.end(), argv + i + 1, argv + argc);
      break;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--server PATH] [--limit N] [--phase idle|silent|full|load] [--steps N,N,..] [-- server "
                   "options]\n",
                   argv[0]);
      return 2;
    }
  }
  // Both ends of every connection count against descriptors: raise ours as far as allowed.
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  std::printf("server: %s\n", binary.c_str());
  double idleKiB = -1;
  if (phase == "all" || phase == "idle" || phase == "load") idleKiB = IdlePhase(binary, extra);
  if (phase == "all" || phase == "silent") SilentPhase(binary, extra);
  if (phase == "all" || phase == "full") FullPhase(binary, extra, limit);
  if (phase == "all" || phase == "load") bench::LoadPhase(binary, extra, steps, idleKiB);
  return 0;
}
