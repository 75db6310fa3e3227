// Protocol driver: prints
//  1. the round trip of a small message net::Client -> gallopra server -> net::Client against a
//     plain Asio echo of the same frame on loopback;
//  2. sign-ins per second at the production hash cost against the worker pool's bound
//     workers / (hash time + RSA-4096 decryption time), both measured in this run;
//  3. other connections' round trips during a burst of sign-ins against the same without it.
//
// Usage: bench_protocol_server [--workers N] [--round-trips N] [--sign-ins N]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crypto/password_hash.hpp"
#include "crypto/rsa.hpp"
#include "crypto/rsa_private_key.hpp"
#include "net/client.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "server/plugins/plugin.hpp"
#include "server/server.hpp"
#include "server/server_keys.hpp"
#include "server/session.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kEchoPlugin = 200;
constexpr std::uint16_t kEchoTag = kEchoPlugin * 256;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
  double median = 0, p99 = 0, mean = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(v.size());
  return s;
}

// Sends every message straight back: the cheapest plug-in, so the figure is the server's path.
class EchoPlugin : public server::Plugin {
 public:
  std::uint8_t Number() const override { return kEchoPlugin; }
  std::string_view Name() const override { return "echo"; }
  std::span<const std::uint16_t> HandledTags() const override { return {&kEchoTag, 1}; }
  asio::awaitable<void> Handle(server::Session& session, const net::Message& message) override {
    session.Send(message.Tag(), message.Payload());
    co_return;
  }
};

// The baseline: a plain Asio server that echoes each frame as it comes.
class PlainEcho {
 public:
  PlainEcho() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    asio::co_spawn(io_, Accept(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~PlainEcho() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::awaitable<void> Accept() {
    for (;;) {
      auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
      socket.set_option(asio::ip::tcp::no_delay(true));
      asio::co_spawn(io_, Echo(std::move(socket)), asio::detached);
    }
  }
  static asio::awaitable<void> Echo(asio::ip::tcp::socket socket) {
    Bytes frame(4 + net::Framing::MaxFrameLength);
    std::error_code ec;
    for (;;) {
      co_await asio::async_read(socket, asio::buffer(frame.data(), 4), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      const std::size_t length = (std::size_t{frame[0]} << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3];
      if (length > net::Framing::MaxFrameLength) co_return;
      co_await asio::async_read(socket, asio::buffer(frame.data() + 4, length),
                                asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      co_await asio::async_write(socket, asio::buffer(frame.data(), 4 + length),
                                 asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
    }
  }
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

// A net::Client with a blocking "wait for the next message".
class WaitingClient {
 public:
  WaitingClient() : client_({}, net::ClientOptions{10s, 10s, [](std::string_view) {}}) {
    sub_ = client_.MessageReceived.Subscribe([this](const net::MessageReceivedEventArgs& args) {
      std::lock_guard lock(mutex_);
      inbox_.push_back(args.message);
      changed_.notify_one();
    });
  }
  ~WaitingClient() { sub_.Unsubscribe(); }
  bool Connect(std::uint16_t port) { return client_.Connect("127.0.0.1", port, net::AddressFamily::IPv4); }
  void Send(const net::Message& m) { client_.SendMessage(m); }
  std::shared_ptr<const net::Message> Next() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 30s, [this] { return !inbox_.empty(); });
    if (inbox_.empty()) return nullptr;
    auto m = inbox_.front();
    inbox_.erase(inbox_.begin());
    return m;
  }

 private:
  net::Client client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<const net::Message>> inbox_;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription sub_;
};

net::Message SmallMessage() {
  net::MessageWriter w;
  w.WriteUInt32(17).WriteSingle(0.42f);  // a race update's size
  return net::Message::Create(kEchoTag, w);
}

std::vector<double> OurRoundTrips(WaitingClient& c, int n, const std::atomic<bool>* stop = nullptr) {
  const auto message = SmallMessage();
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n && !(stop && *stop); ++i) {
    const auto start = Clock::now();
    c.Send(message);
    if (!c.Next()) break;
    out.push_back(Micros(Clock::now() - start));
  }
  return out;
}

std::vector<double> PlainRoundTrips(std::uint16_t port, int n) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  socket.set_option(asio::ip::tcp::no_delay(true));
  const auto message = SmallMessage();
  Bytes frame;
  net::Framing::Append(frame, 0, message.Tag(), message.Payload());
  Bytes back(frame.size());
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    const auto start = Clock::now();
    asio::write(socket, asio::buffer(frame));
    asio::read(socket, asio::buffer(back));
    out.push_back(Micros(Clock::now() - start));
  }
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int ArgValue(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == name) return std::stoi(argv[i + 1]);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int roundTrips = ArgValue(argc, argv, "--round-trips", 5000);
  const int workers =
      ArgValue(argc, argv, "--workers", std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2));
  const int signIns = ArgValue(argc, argv, "--sign-ins", workers * 8);

  const test_support::TempDir temp("bench");
  const fs::path& dir = temp.Path();
  const std::string pem = ReadFile(fs::path(GALLOPRA_BENCH_SOURCE_DIR) / "tests/data/test_rsa4096_key.pem");
  server::ServerKeys::WriteFileAtomically(dir / "server_key.pem", pem, 0600);
  const auto key = crypto::RsaPrivateKey::FromPem(pem);
  const std::string xml = key.PublicKeyXml();

  server::ServerSettings settings;
  settings.dataDir = dir;
  settings.bindAddress = "127.0.0.1";
  settings.port = 0;
  settings.workers = workers;
  settings.hashIterations = crypto::PasswordHash::DefaultIterations;
  settings.logToStderr = false;
  settings.failedSignInsPerMinute = 1000;
  settings.maxUnsignedPerAddress = 65535;  // every simulated player comes from loopback
  server::Server srv(settings);
  srv.AddPlugin(std::make_unique<EchoPlugin>());
  srv.Start();

  std::printf("== round trip of a %zu-byte message on loopback (%d round trips)\n", SmallMessage().DataLength(),
              roundTrips);
  PlainEcho plain;
  PlainRoundTrips(plain.Port(), 200);  // warm up
  const Stats base = Summarise(PlainRoundTrips(plain.Port(), roundTrips));
  WaitingClient probe;
  if (!probe.Connect(srv.Port())) {
    std::fprintf(stderr, "cannot connect to the server\n");
    return 1;
  }
  OurRoundTrips(probe, 200);
  const Stats ours = Summarise(OurRoundTrips(probe, roundTrips));
  std::printf("plain Asio echo:          median %7.1f us  p99 %7.1f us\n", base.median, base.p99);
  std::printf("net::Client + server:     median %7.1f us  p99 %7.1f us\n", ours.median, ours.p99);
  std::printf("ratio (ours / plain):     median %.2f  p99 %.2f\n", ours.median / base.median, ours.p99 / base.p99);

  // Costs of one sign-in, measured here with the production settings.
  const Bytes password = {'s', 'e', 'c', 'r', 'e', 't', '-', 'p', 'w'};
  const std::string stored = crypto::PasswordHash::Hash(password, settings.hashIterations);
  auto t0 = Clock::now();
  for (int i = 0; i < 3; ++i) crypto::PasswordHash::Verify(password, stored);
  const double hashMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 3;
  const Bytes ciphertext = crypto::Rsa::Encrypt(password, xml);
  t0 = Clock::now();
  for (int i = 0; i < 20; ++i) key.Decrypt(ciphertext);
  const double rsaMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 20;
  const double bound = workers * 1000.0 / (hashMs + rsaMs);

  // Accounts for the burst (made through the protocol; it costs one hash each).
  std::printf("\n== sign-ins at %u PBKDF2 iterations, %d workers, %d clients at once\n", settings.hashIterations,
              workers, signIns);
  std::vector<std::unique_ptr<WaitingClient>> clients;
  for (int i = 0; i < signIns; ++i) {
    auto c = std::make_unique<WaitingClient>();
    c->Connect(srv.Port());
    clients.push_back(std::move(c));
  }
  for (int i = 0; i < signIns; ++i) {
    net::MessageWriter w;
    const std::string name = "rider" + std::to_string(i);
    w.WriteString(name)
        .WriteBytes(crypto::Rsa::Encrypt(password, xml))
        .WriteString("notfb")
        .WriteInt64(50000)
        .WriteString(name);
    clients[static_cast<std::size_t>(i)]->Send(net::Message::Create(net::LoginSubjects::AddUser, w));
  }
  for (auto& c : clients) c->Next();

  std::vector<net::Message> logins;
  for (int i = 0; i < signIns; ++i) {
    net::MessageWriter w;
    w.WriteString("rider" + std::to_string(i)).WriteBytes(crypto::Rsa::Encrypt(password, xml)).WriteString("notFb");
    logins.push_back(net::Message::Create(net::LoginSubjects::LoginUser, w));
  }
  // Round trips of another player, measured while the burst runs.
  std::atomic<bool> burstOver{false};
  std::vector<double> duringBurst;
  WaitingClient bystander;
  bystander.Connect(srv.Port());
  OurRoundTrips(bystander, 200);
  const Stats quiet = Summarise(OurRoundTrips(bystander, roundTrips));
  std::thread measure([&] { duringBurst = OurRoundTrips(bystander, 1 << 30, &burstOver); });
  std::this_thread::sleep_for(50ms);
  const auto burstStart = Clock::now();
  for (int i = 0; i < signIns; ++i) clients[static_cast<std::size_t>(i)]->Send(logins[static_cast<std::size_t>(i)]);
  int succeeded = 0;
  for (auto& c : clients) {
    auto m = c->Next();
    succeeded += m && m->Tag() == net::LoginSubjects::LoginSuccess;
  }
  const double burstSeconds = std::chrono::duration<double>(Clock::now() - burstStart).count();
  burstOver = true;
  measure.join();
  const Stats busy = Summarise(duringBurst);

  std::printf("PBKDF2-HMAC-SHA256 verify: %.1f ms   RSA-4096 OAEP decrypt: %.2f ms\n", hashMs, rsaMs);
  std::printf("bound workers/(hash+rsa):  %.1f sign-ins/s\n", bound);
  std::printf("measured:                  %.1f sign-ins/s (%d of %d succeeded in %.2f s) = %.0f%% of the bound\n",
              succeeded / burstSeconds, succeeded, signIns, burstSeconds, 100.0 * succeeded / burstSeconds / bound);
  std::printf("\n== another player's round trip during the burst (%zu samples)\n", duringBurst.size());
  std::printf("without burst:             median %7.1f us  p99 %7.1f us\n", quiet.median, quiet.p99);
  std::printf("during burst:              median %7.1f us  p99 %7.1f us\n", busy.median, busy.p99);
  std::printf("ratio (burst / quiet):     median %.2f  p99 %.2f\n", busy.median / quiet.median, busy.p99 / quiet.p99);

  clients.clear();
  srv.Stop();
  return 0;
}
