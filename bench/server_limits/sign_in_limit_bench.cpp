// Prints how many wrong passwords for one account name the server hashes when 400 connections
// send them at the same moment (all from one address), against the failed sign-in limit; and
// whether the owner, from another address, still signs in right after; then what the limit's
// table holds after a million names were tried once each.
//
// Usage: sign_in_limit_bench [--attempts N] [--hash-iterations N]
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_limits/bench_server.hpp"
#include "crypto/rsa.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"
#include "server/plugins/login_throttle.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using asio::ip::tcp;

// Measures a server running in this process, then a LoginThrottle of its own with no server around
// it. The owner registers first, from one loopback address; the wrong passwords then come from
// another, each on its own connection and thread, held back by a shared flag until all may start.
// Each thread sorts its answer into one of three atomic counters, which are read after the joins.
// Only then does the owner sign in again, so that attempt meets whatever the burst left behind.
int ArgValue(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

struct Frame {
  std::uint16_t tag = 0;
  Bytes payload;
};

// One blocking protocol connection from `source` (a loopback address).
class RawClient {
 public:
  // Binding before connecting is what fixes the source address the server sees; port 0 leaves the
  // local port to the system. The id frame is consumed here so that a later Read gets the answer
  // to a request instead.
  RawClient(std::uint16_t port, const char* source) : socket_(io_) {
    socket_.open(tcp::v4());
    socket_.bind(tcp::endpoint(asio::ip::make_address(source), 0));
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    Read();  // the connection's id
  }
  void Send(std::uint16_t tag, const net::MessageWriter& writer) {
    Bytes frame;
    net::Framing::Append(frame, net::Framing::GameMessage, tag, writer.Data());
    asio::write(socket_, asio::buffer(frame));
  }
  Frame Read() {
    std::uint8_t head[4];
    asio::read(socket_, asio::buffer(head));
    // The length covers the kind byte, the two tag bytes and the payload, so a body of 4 bytes
    // carries a payload of 1. The kind byte is dropped, which means control frames are returned
    // like any other.
    const std::size_t length = (std::size_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    Bytes body(length);
    asio::read(socket_, asio::buffer(body));
    Frame f;
    f.tag = static_cast<std::uint16_t>((body[1] << 8) | body[2]);
    f.payload.assign(body.begin() + 3, body.end());
    return f;
  }
  // The answer to a sign-in: the LoginFailed code, or nothing for a success.
  std::optional<int> SignIn(const std::string& name, const Bytes& ciphertext) {
    net::MessageWriter w;
    w.WriteString(name).WriteBytes(ciphertext).WriteString("notFb");
    Send(net::LoginSubjects::LoginUser, w);
    // Frames with other tags are passed over until the verdict comes. A failure without a payload
    // gives -1, which keeps it apart from both the codes counted in main and a success.
    for (;;) {
      Frame f = Read();
      if (f.tag == net::LoginSubjects::LoginFailed) return f.payload.empty() ? -1 : f.payload[0];
      if (f.tag == net::LoginSubjects::LoginSuccess) return std::nullopt;
    }
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
};

}  // namespace

int main(int argc, char** argv) {
  const int attempts = ArgValue(argc, argv, "--attempts", 400);
  const int iterations = ArgValue(argc, argv, "--hash-iterations", 100000);
  bench::BenchServer srv([&](server::ServerSettings& s) {
    s.hashIterations = static_cast<std::uint32_t>(iterations);
    // Grows with the burst, two jobs for each attempt: 800 at the default of 400.
    s.maxPendingJobs = static_cast<std::size_t>(attempts) * 2;
  });
  const auto port = srv.Get().Port();
  const auto& xml = srv.PublicKeyXml();
  auto encrypt = [&](const std::string& p) { return crypto::Rsa::Encrypt(Bytes(p.begin(), p.end()), xml); };
  const std::string name = "victim";
  {
    RawClient owner(port, "127.0.0.2");
    net::MessageWriter w;
    w.WriteString(name).WriteBytes(encrypt("right horse battery")).WriteString("notfb").WriteInt64(0).WriteString(name);
    owner.Send(net::LoginSubjects::AddUser, w);
    // Waits for the server's answer, so the registration has been dealt with before the burst
    // begins.
    owner.Read();
  }
  const int limit = srv.Get().Context().settings.failedSignInsPerMinute;
  std::printf("== %d wrong passwords for one name at once from one address (%u PBKDF2 iterations, %d workers)\n",
              attempts, static_cast<unsigned>(iterations), srv.Get().Context().workers.Threads());

  // Encrypted once and sent by every thread, which keeps the client's RSA work out of the timed
  // part.
  const Bytes wrong = encrypt("wrong guess");
  std::vector<std::unique_ptr<RawClient>> clients;
  // All connections are open before the clock starts, so the time covers sign-ins and not
  // connecting.
  for (int i = 0; i < attempts; ++i) clients.push_back(std::make_unique<RawClient>(port, "127.0.0.1"));
  std::atomic<int> hashed{0}, refused{0}, other{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (auto& c : clients) {
    // The thread gets a plain pointer; `clients` keeps ownership and outlives the joins.
    threads.emplace_back([&, client = c.get()] {
      while (!go) std::this_thread::yield();
      // A dropped connection makes asio throw, and an exception leaving a thread would end the
      // whole program, so it is counted instead.
      try {
        const auto code = client->SignIn(name, wrong);
        if (code == 1) ++hashed;        // unknown name or wrong password: the password was hashed
        else if (code == 2) ++refused;  // refused before hashing
        else ++other;
      } catch (const std::exception&) {
        ++other;
      }
    });
  }
  // Read before the flag is set, so no attempt can start ahead of the clock.
  const auto start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("answered in %.2f s: %d hashed (checked against the stored hash), %d refused unhashed, %d other\n",
              seconds, hashed.load(), refused.load(), other.load());
  std::printf("wrong passwords hashed for the name within its first minute: %d (limit %d per minute per address)\n",
              hashed.load(), limit);

  RawClient owner(port, "127.0.0.2");
  const auto answer = owner.SignIn(name, encrypt("right horse battery"));
  std::printf("the owner's sign-in from another address right after: %s\n",
              !answer ? "signed in" : ("refused, code " + std::to_string(*answer)).c_str());

  const int names = ArgValue(argc, argv, "--names", 1000000);
  const double rssBefore = bench::ResidentMiB();
  {
    // Separate from the server's own throttle but with the same limit. The block keeps it alive
    // until the memory has been measured.
    server::LoginThrottle throttle(limit, std::chrono::minutes(1));
    // One time for every attempt, so the one-minute window does not move while the table fills.
    const auto now = server::LoginThrottle::Clock::now();
    for (int i = 0; i < names; ++i) {
      // Each name is new, so no name and address pair repeats although the addresses do after 250.
      throttle.TryBegin("rider-with-a-long-name-" + std::to_string(i), "192.0.2." + std::to_string(i % 250), now);
    }
    std::printf("\n== the limit's table after %d names tried once each\n", names);
    // Growth is divided by the counters still held, not by the names tried, since the table has a
    // bound. 100 MiB over 1,000,000 counters would print as 105 bytes.
    std::printf("counters held: %zu (bound %zu); resident memory grew by %.1f MiB (%.0f bytes a counter)\n",
                throttle.TrackedEntries(), server::LoginThrottle::DefaultMaxEntries, bench::ResidentMiB() - rssBefore,
                (bench::ResidentMiB() - rssBefore) * 1024 * 1024 / static_cast<double>(throttle.TrackedEntries()));
  }
  return 0;
}
