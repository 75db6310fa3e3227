// Prints what devices waiting on the push channel cost the server process: its threads and its
// resident memory before and after N devices (4 per account) have connected, named their token
// and tagged themselves, and then the time from a relay request to its arrival on every device of
// the addressee, over a number of sends.
//
// Usage: push_channel_bench [--devices N] [--sends N]
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/server_limits/bench_server.hpp"
#include "crypto/base64.hpp"
#include "crypto/password_hash.hpp"
#include "crypto/rsa.hpp"
#include "net/framing.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/push_subjects.hpp"
#include "server/store/account_store.hpp"
#include "server/store/friend_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;

// Runs the server inside the benchmark's own process, so the thread and memory figures cover both
// ends of each connection. Accounts go straight into the database, tokens come over HTTP, and then
// one thread drives all the devices over blocking sockets. Device serves the push port and the
// game port alike, since both use the same framing. Next blocks until a game message arrives, so
// the order of reads in main has to follow what the server sends.
int ArgValue(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

int Threads() {
  // The kernel pads the number with a tab, which stoi skips. The result is 0 if the file cannot be
  // opened.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  return 0;
}

// One waiting device: a plain blocking socket, no thread.
struct Device {
  tcp::socket socket;
  explicit Device(asio::io_context& io) : socket(io) {}
  void Send(std::uint16_t tag, const net::MessageWriter& w) {
    Bytes frame;
    net::Framing::Append(frame, net::Framing::GameMessage, tag, w.Data());
    asio::write(socket, asio::buffer(frame));
  }
  // The next game message's tag (control frames skipped).
  std::uint16_t Next() {
    // The head is four length bytes, high byte first, then the kind of frame and a two-byte tag.
    // The length counts the last three of these, so a length of 5 leaves a payload of 2. The
    // payload is read even for a frame that is skipped, or the next head would start in the middle
    // of it.
    for (;;) {
      std::uint8_t head[7];
      asio::read(socket, asio::buffer(head));
      const std::uint32_t length = (head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
      Bytes payload(length - 3);
      asio::read(socket, asio::buffer(payload));
      if (head[4] == net::Framing::GameMessage) return static_cast<std::uint16_t>((head[5] << 8) | head[6]);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Rounded down to whole accounts of four, and never below one account: 10 devices become 8, on 2
  // accounts.
  const int devices = std::max(4, ArgValue(argc, argv, "--devices", 1000)) / 4 * 4;
  const int sends = std::max(1, ArgValue(argc, argv, "--sends", 100));
  const int accounts = devices / 4;
  bench::BenchServer server([](server::ServerSettings& s) {
    // Port 0 lets the system pick a free port; the ports in use are read back from the server
    // below.
    s.httpPort = 0;
    s.pushPort = 0;
    s.hashIterations = 1000;
    s.relayBurst = 10000;
  });
  auto& srv = server.Get();
  // Accounts straight into the store: receivers 1..accounts, the sender last, friends of all.
  const std::uint8_t pw[] = {'p', 'w'};
  // Hashed once and shared by all accounts, which have the same password, so seeding does not pay
  // for a hash per account.
  const std::string hash = crypto::PasswordHash::Hash(pw, 1000);
  std::vector<std::int64_t> ids;
  srv.Context().database.RunNow([&](server::Store& store) {
    // Runs to `accounts` inclusive: index 0 is the sender and 1 to `accounts` are the receivers,
    // so 1000 devices need 251 accounts. ids keeps the same numbering.
    for (int i = 0; i <= accounts; ++i) {
      server::Account a;
      a.userName = a.displayName = "Rider" + std::to_string(i);
      a.passwordHash = hash;
      a.cash = 1000;
      store.Accounts().Create(a);
      ids.push_back(a.id);
    }
    for (int i = 1; i <= accounts; ++i) store.Friends().Befriend(ids[0], ids[i], {1000000, 1, 1});
    return 0;
  });
  httplib::Client web("127.0.0.1", *srv.HttpPort());
  // Gives an empty string when the request fails or the status is not 200; the callers pass on
  // what they get as the token.
  auto token = [&](int i) {
    const std::string pass =
        crypto::Base64::Encode(crypto::Rsa::Encrypt(std::span<const std::uint8_t>(pw), server.PublicKeyXml()));
    auto res = web.Post("/push_token.php", httplib::Params{{"user", "Rider" + std::to_string(i)}, {"pass", pass}});
    return res && res->status == 200 ? res->body : std::string();
  };

  asio::io_context io;
  // Taken with the server running and the accounts stored, so neither counts towards the cost of
  // the devices.
  const int threadsBefore = Threads();
  const double rssBefore = bench::ResidentMiB();
  std::vector<std::unique_ptr<Device>> waiting;
  for (int a = 1; a <= accounts; ++a) {
    const std::string t = token(a);
    for (int d = 0; d < 4; ++d) {
      auto device = std::make_unique<Device>(io);
      device->socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), *srv.PushPort()));
      net::MessageWriter listen;
      listen.WriteString(t);
      device->Send(net::PushSubjects::Listen, listen);
      // Waiting for the answer here lets the devices in one at a time. The tag sent next is not
      // waited for.
      if (device->Next() != net::PushSubjects::Listening) {
        std::fprintf(stderr, "device %d of account %d was not let in\n", d, a);
        return 1;
      }
      net::MessageWriter tag;
      tag.WriteString("fbid").WriteString(std::to_string(ids[a]));
      device->Send(net::PushSubjects::Tag, tag);
      waiting.push_back(std::move(device));
    }
  }
  const int threadsAfter = Threads();
  const double rssAfter = bench::ResidentMiB();
  std::printf("devices waiting: %d (%d accounts)\n", devices, accounts);
  std::printf("process threads: %d before, %d with them waiting\n", threadsBefore, threadsAfter);
  std::printf("resident memory: %.1f MiB before, %.1f MiB after (%.1f KiB a device, its client side included)\n",
              rssBefore, rssAfter, (rssAfter - rssBefore) * 1024 / devices);

  // The relay takes requests from signed-in players only: the sender signs in on the game port.
  const std::string sender = token(0);
  {
    // Stays open for the whole block, so the sender is still connected while its relay requests go
    // out.
    Device g(io);
    g.socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), srv.Port()));
    net::MessageWriter login;
    const auto cipher = crypto::Rsa::Encrypt(std::span<const std::uint8_t>(pw), server.PublicKeyXml());
    login.WriteString("Rider0").WriteBytes(cipher).WriteString("notfb");
    g.Send(0, login);
    if (g.Next() != 3) {
      std::fprintf(stderr, "the sender did not sign in\n");
      return 1;
    }
    std::vector<double> ms;
    for (int s = 0; s < sends; ++s) {
      // Takes the accounts in turn: with 250 of them, send 0 goes to account 1 and send 250 to
      // account 1 again.
      const int a = 1 + s % accounts;
      // The clock starts before the HTTP request and stops once the response and all four arrivals
      // have been read, so a slow response counts too.
      const auto start = Clock::now();
      auto res = web.Get("/gallopra.php?tago=" + std::to_string(ids[a]) + "&msgo=Hi&wtag=fbid&maqsad=4&mago=x",
                         httplib::Headers{{"Authorization", "Bearer " + sender}});
      if (!res || res->status != 200) {
        std::fprintf(stderr, "relay answered %d\n", res ? res->status : 0);
        return 1;
      }
      // Devices were stored account by account, so account 3 has indexes 8 to 11. Reading one
      // message from each leaves nothing of this send to be mistaken for a later one.
      for (std::size_t d = 0; d < 4; ++d) waiting[static_cast<std::size_t>(a - 1) * 4 + d]->Next();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("relay request to arrival on all 4 devices: median %.2f ms, p95 %.2f ms over %d sends\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], sends);
  }
  return 0;
}
