// Prints the HTTP side service's answer time for GET /health from a fresh client
//  1. with nothing else going on (the baseline),
//  2. while 4 slow clients (each from an address of its own) dribble a request head one byte a
//     second and reconnect whenever they are dropped,
//  3. while 4 keep-alive clients (from another address) sit idle after one request,
// and the process's peak resident memory before and after four 4 MiB bodies of '[' are posted
// to the social sign-in route at once.
//
// Usage: http_slow_clients_bench [--requests N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_limits/bench_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int ArgValue(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

int Connect(const char* source, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until `until` appears in what arrived, the peer closes, or the deadline passes.
bool ReadUntil(int fd, const std::string& until, Clock::time_point deadline) {
  std::string got;
  char buffer[4096];
  while (got.find(until) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

struct Answers {
  std::vector<double> ms;
  int failed = 0;
};

// `n` requests one after the other, each on a new connection, each given 15 s.
Answers Measure(std::uint16_t port, int n) {
  Answers a;
  for (int i = 0; i < n; ++i) {
    const auto start = Clock::now();
    const int fd = Connect("127.0.0.1", port);
    const bool ok = fd >= 0 && SendAll(fd, kHealth) && ReadUntil(fd, "\"ok\"}", start + 15s);
    if (fd >= 0) ::close(fd);
    if (ok) a.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    else ++a.failed;
  }
  return a;
}

void Print(const char* what, Answers a) {
  std::sort(a.ms.begin(), a.ms.end());
  if (a.ms.empty()) {
    std::printf("%-44s no answer within 15 s (%d of %d)\n", what, a.failed, a.failed);
    return;
  }
  std::printf("%-44s median %8.1f ms  max %8.1f ms  unanswered %d of %zu\n", what, a.ms[a.ms.size() / 2], a.ms.back(),
              a.failed, a.ms.size() + static_cast<std::size_t>(a.failed));
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = ArgValue(argc, argv, "--requests", 10);
  bench::BenchServer srv([](server::ServerSettings& s) { s.httpPort = 0; });
  const std::uint16_t port = *srv.Get().HttpPort();
  std::printf("== GET /health from a new client (%d requests, one at a time)\n", requests);
  Print("alone:", Measure(port, requests));

  {
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 4; ++i) {
      slow.emplace_back([&, source = "127.0.0." + std::to_string(2 + i)] {
        while (!stop) {
          const int fd = Connect(source.c_str(), port);
          if (fd < 0) {
            std::this_thread::sleep_for(100ms);
            continue;
          }
          bool ok = SendAll(fd, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
          while (ok && !stop) {
            for (int t = 0; t < 10 && !stop; ++t) std::this_thread::sleep_for(100ms);
            ok = SendAll(fd, "a");
          }
          ::close(fd);
        }
      });
    }
    std::this_thread::sleep_for(1s);
    Print("with 4 slow clients dribbling a request head:", Measure(port, requests));
    stop = true;
    for (auto& t : slow) t.join();
  }

  {
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) {
      const int fd = Connect("127.0.0.2", port);
      if (fd < 0) continue;
      SendAll(fd, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      ReadUntil(fd, "\"ok\"}", Clock::now() + 15s);
      idle.push_back(fd);
    }
    Print("with 4 idle keep-alive clients:", Measure(port, requests));
    for (int fd : idle) ::close(fd);
  }

  std::printf("\n== four 4 MiB bodies of '[' posted to /social/login at once\n");
  std::this_thread::sleep_for(500ms);
  const double before = bench::PeakResidentMiB();
  {
    const std::string body(4 * 1024 * 1024, '[');
    const std::string head =
        "POST /social/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n";
    std::vector<std::thread> posts;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i) {
      posts.emplace_back([&, i] {
        const int fd = Connect(i % 2 ? "127.0.0.3" : "127.0.0.4", port);
        if (fd < 0) return;
        // The server may answer and close before the body is all sent.
        if (SendAll(fd, head)) SendAll(fd, body);
        if (ReadUntil(fd, "\r\n\r\n", Clock::now() + 30s)) ++answered;
        ::close(fd);
      });
    }
    for (auto& t : posts) t.join();
    std::printf("answered (any status): %d of 4\n", answered.load());
  }
  std::printf("peak resident memory: %.1f MiB before, %.1f MiB after\n", before, bench::PeakResidentMiB());
  return 0;
}
