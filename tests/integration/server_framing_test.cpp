#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <thread>

#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using asio::ip::tcp;

// A peer that speaks raw bytes.
class RawPeer {
 public:
  explicit RawPeer(std::uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    // The id frame comes first: 4-byte length 3+2, flags 1, tag 0, the id.
    Bytes id(9);
    asio::read(socket_, asio::buffer(id));
    EXPECT_EQ(id[3], 5);
    EXPECT_EQ(id[4], net::Framing::Control);
  }
  void Write(const Bytes& bytes) {
    std::error_code ec;
    asio::write(socket_, asio::buffer(bytes), ec);
  }
  // True once the server has closed the connection (read gives end of file or reset).
  bool ClosedByServerWithin(std::chrono::milliseconds timeout) {
    socket_.non_blocking(true);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Bytes sink(256);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      socket_.read_some(asio::buffer(sink), ec);
      if (ec && ec != asio::error::would_block) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // The next frame, or nothing when none is complete within `timeout`.
  Bytes ReadFrameWithin(std::chrono::milliseconds timeout) {
    timeval limit{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    try {
      return ReadFrame();
    } catch (const std::system_error&) {
      return {};
    }
  }
  Bytes ReadFrame() {
    socket_.non_blocking(false);
    Bytes header(7);
    asio::read(socket_, asio::buffer(header));
    const std::size_t length = (header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    Bytes payload(length - 3);
    asio::read(socket_, asio::buffer(payload));
    header.insert(header.end(), payload.begin(), payload.end());
    return header;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
};

class ServerFramingTest : public ::testing::Test {
 protected:
  ServerFramingTest()
      : dir_("framing"), server_(dir_.Path(), [](server::ServerSettings& s) { s.frameTimeout = 300ms; }) {
    server_.Start();
  }

  // The reason may be written just after the connection is closed.
  bool LoggedWithin(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!server_.LogContains(text)) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // A well-behaved client still gets its answers.
  void ExpectOtherClientsServed(TestClient& good) {
    good.Send(net::LoginSubjects::LogoutUser);
    auto reply = good.Next(5s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Tag(), net::LoginSubjects::LogoutSuccess);
  }

  DataDir dir_;
  TestServer server_;
};

TEST_F(ServerFramingTest, DropsPeersThatBreakTheFramingAndKeepsServingOthers) {
  TestClient good;
  ASSERT_TRUE(good.Connect(server_.Port()));
  struct Case {
    const char* name;
    Bytes bytes;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"oversized length", {0x00, 0x01, 0x00, 0x01}, "exceeds the maximum of 65536"},
      {"huge length", {0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0}, "exceeds the maximum"},
      {"unknown flags", {0, 0, 0, 3, 0x09, 0, 0}, "unknown frame flags 9"},
      {"garbage", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}, "bad frame"},
      {"half a frame", {0, 0, 0, 20, 0, 0, 1, 0xAA}, "was not complete within 300 ms"},
      {"only part of the length", {0, 0}, "was not complete within 300 ms"},
  };
  for (const auto& c : cases) {
    RawPeer peer(server_.Port());
    peer.Write(c.bytes);
    EXPECT_TRUE(peer.ClosedByServerWithin(3s)) << c.name;
    EXPECT_TRUE(LoggedWithin(c.logged, 3s)) << c.name;
    ExpectOtherClientsServed(good);
  }
  EXPECT_TRUE(good.Raw().Connected());
}

TEST_F(ServerFramingTest, AFrameSplitIntoSlowPiecesWithinTheTimeIsServed) {
  RawPeer peer(server_.Port());
  Bytes frame;
  net::Framing::Append(frame, 0, net::LoginSubjects::LogoutUser, {});
  peer.Write(Bytes(frame.begin(), frame.begin() + 2));
  std::this_thread::sleep_for(100ms);
  peer.Write(Bytes(frame.begin() + 2, frame.end()));
  const Bytes reply = peer.ReadFrame();
  EXPECT_EQ(reply, (Bytes{0, 0, 0, 3, 0, 0, 5}));  // LogoutSuccess, empty payload
}

// Each frame gets the whole time: a peer sending one and a half control frames per write, for
// five times the limit, stays connected and is served.
TEST_F(ServerFramingTest, FramesThatStraddleWritesAreTimedOneByOne) {
  RawPeer peer(server_.Port());
  constexpr int kWrites = 30;
  Bytes stream;
  for (int i = 0; i < kWrites * 3 / 2 + 2; ++i)
    net::Framing::Append(stream, net::Framing::Control, 7, Bytes{1, 2, 3, 4});
  const std::size_t frame = stream.size() / (kWrites * 3 / 2 + 2);
  const std::size_t piece = frame * 3 / 2;
  std::size_t at = 0;
  for (int i = 0; i < kWrites; ++i, at += piece) {
    peer.Write(Bytes(stream.begin() + at, stream.begin() + at + piece));
    std::this_thread::sleep_for(50ms);
  }
  // Finish the frame that is open, then ask for something.
  const std::size_t rest = frame - at % frame;
  peer.Write(Bytes(stream.begin() + at, stream.begin() + at + (rest == frame ? 0 : rest)));
  Bytes logout;
  net::Framing::Append(logout, 0, net::LoginSubjects::LogoutUser, {});
  peer.Write(logout);
  EXPECT_EQ(peer.ReadFrame(), (Bytes{0, 0, 0, 3, 0, 0, 5}));
  EXPECT_FALSE(server_.LogContains("was not complete"));
}

TEST_F(ServerFramingTest, TagsWithoutAPluginAreDroppedNotFatal) {
  TestClient good;
  ASSERT_TRUE(good.Connect(server_.Port()));
  good.Send(4000);
  good.Send(net::LoginSubjects::LoginSuccess);  // a server-to-client tag
  ExpectOtherClientsServed(good);
}

// A burst larger than one read whose first read ends on a frame boundary: the rest is read at once,
// not when the client sends again.
TEST_F(ServerFramingTest, ABurstLargerThanOneReadIsServedWhole) {
  RawPeer peer(server_.Port());
  Bytes burst;
  const Bytes ignored(9, 0);  // 16-byte frames: 256 of them fill a read exactly
  constexpr int kFrames = 266;
  for (int i = 0; i < kFrames; ++i) net::Framing::Append(burst, 0, net::LoginSubjects::LogoutUser, ignored);
  ASSERT_EQ(burst.size(), 16u * kFrames);
  peer.Write(burst);
  int answered = 0;
  while (answered < kFrames && peer.ReadFrameWithin(5s) == Bytes{0, 0, 0, 3, 0, 0, 5}) ++answered;
  EXPECT_EQ(answered, kFrames);
}

// A connection the server closes before it sends the id frame.
bool RefusedAtOnce(std::uint16_t port) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  Bytes sink(16);
  std::error_code ec;
  const std::size_t n = socket.read_some(asio::buffer(sink), ec);
  return ec && n == 0;
}

class ConnectionLimitTest : public ::testing::Test {
 protected:
  void Start(int maxConnections, int perAddress) {
    server_ = std::make_unique<TestServer>(dir_.Path(), [=](server::ServerSettings& s) {
      s.maxConnections = maxConnections;
      s.maxUnsignedPerAddress = perAddress;
    });
    server_->Start();
  }
  std::unique_ptr<TestClient> SignedIn(const std::string& name) {
    auto c = ConnectedClient(server_->Port());
    c->AddUser(name, "pw");
    ExpectNext(*c, net::LoginSubjects::AddUserSuccess);
    c->Login(name, "pw");
    ExpectNext(*c, net::LoginSubjects::LoginSuccess);
    return c;
  }
  static void Poke(RawPeer& peer) {
    Bytes logout;
    net::Framing::Append(logout, 0, net::LoginSubjects::LogoutUser, {});
    peer.Write(logout);
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0, 0, 0, 3, 0, 0, 5}));
  }

  bool WaitForLog(const std::string& text) {
    for (int i = 0; i < 300 && !server_->LogContains(text); ++i) std::this_thread::sleep_for(10ms);
    return server_->LogContains(text);
  }

  DataDir dir_{"limits"};
  std::unique_ptr<TestServer> server_;
};

// Connections that have not signed in are counted per address; signing in frees the place.
TEST_F(ConnectionLimitTest, OneAddressHoldsOnlySoManyConnectionsThatHaveNotSignedIn) {
  Start(100, 2);
  auto first = std::make_unique<RawPeer>(server_->Port());
  RawPeer second(server_->Port());
  EXPECT_TRUE(RefusedAtOnce(server_->Port()));
  first.reset();
  ASSERT_TRUE(WaitForLog("closed by the client"));
  auto player = SignedIn("ann");  // took the freed place, then gave it up by signing in
  RawPeer third(server_->Port());
  EXPECT_TRUE(RefusedAtOnce(server_->Port()));
  EXPECT_TRUE(player->Raw().Connected());
  EXPECT_TRUE(server_->LogContains("2 connections from there have not signed in"));
}

// A full server drops the connection that has been silent longest among those not signed in,
// and refuses newcomers only when everyone connected has signed in.
TEST_F(ConnectionLimitTest, AFullServerDropsTheLongestIdleConnectionThatHasNotSignedIn) {
  Start(4, 100);
  auto player = SignedIn("ann");
  RawPeer a(server_->Port()), b(server_->Port()), c(server_->Port());
  Poke(a);  // a spoke last: b is now the longest idle
  RawPeer d(server_->Port());
  EXPECT_TRUE(b.ClosedByServerWithin(3s));
  EXPECT_FALSE(a.ClosedByServerWithin(100ms));
  EXPECT_FALSE(c.ClosedByServerWithin(0ms));
  RawPeer e(server_->Port());
  EXPECT_TRUE(c.ClosedByServerWithin(3s));
  EXPECT_FALSE(a.ClosedByServerWithin(100ms));
  EXPECT_TRUE(server_->LogContains("the server is full and it had not signed in"));
}

TEST_F(ConnectionLimitTest, AServerFullOfSignedInPlayersRefusesNewcomersAndDropsNobody) {
  Start(2, 100);
  auto p1 = SignedIn("p1"), p2 = SignedIn("p2");
  EXPECT_TRUE(RefusedAtOnce(server_->Port()));
  p1->Send(net::LoginSubjects::LogoutUser);
  EXPECT_TRUE(p1->Next(5s).has_value());
  EXPECT_TRUE(p2->Raw().Connected());
}

}  // namespace
