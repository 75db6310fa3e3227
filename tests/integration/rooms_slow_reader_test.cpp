// Room handlers whose sends overflow a member's outbound bound: the member is dropped once the
// handler is done, and nothing the handler still uses goes with it.
#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "game/rooms/player.hpp"
#include "game/rooms/room.hpp"
#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_subjects.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using net::LoginSubjects;
using S = net::RoomSubjects;

// A client that signs in and then never reads a byte, with a small receive buffer so that what
// the server sends it backs up soon.
class NeverReader {
 public:
  explicit NeverReader(std::uint16_t port) : socket_(io_) {
    socket_.open(asio::ip::tcp::v4());
    socket_.set_option(asio::socket_base::receive_buffer_size(4096));
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  }
  void Send(std::uint16_t tag, const net::MessageWriter& w) { SendAll({{tag, w}}); }
  // The frames in one write, so that the server reads and handles them in one go.
  void SendAll(const std::vector<std::pair<std::uint16_t, net::MessageWriter>>& messages) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [tag, w] : messages) net::Framing::Append(bytes, net::Framing::GameMessage, tag, w.Data());
    asio::write(socket_, asio::buffer(bytes));
  }
  void SignUpAndIn(const std::string& name) {
    net::MessageWriter add;
    add.WriteString(name).WriteBytes(Encrypt("pw")).WriteString("notfb").WriteInt64(50000).WriteString(name);
    Send(LoginSubjects::AddUser, add);
    net::MessageWriter login;
    login.WriteString(name).WriteBytes(Encrypt("pw")).WriteString("notFb");
    Send(LoginSubjects::LoginUser, login);
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

class RoomSlowReaderTest : public ::testing::Test {
 protected:
  RoomSlowReaderTest() : dir_("rooms-slow") {}

  void StartServer(std::size_t outboundBound) {
    server_ = std::make_unique<TestServer>(
        dir_.Path(), [outboundBound](server::ServerSettings& s) { s.maxOutboundBytes = outboundBound; });
    server_->Start();
  }
  std::unique_ptr<TestClient> SignedIn(const std::string& name) {
    auto c = ConnectedClient(server_->Port());
    c->AddUser(name, "pw");
    ExpectNext(*c, LoginSubjects::AddUserSuccess);
    c->Login(name, "pw");
    ExpectNext(*c, LoginSubjects::LoginSuccess);
    return c;
  }
  static void Create(TestClient& c, const std::string& name) {
    net::MessageWriter w;
    w.WriteString(name).WriteBool(true).WriteInt32(0).WriteByte(0);
    c.Send(S::Create, w);
  }
  static net::MessageWriter JoinRequest(std::uint16_t room) {
    net::MessageWriter w;
    w.WriteUInt16(room).WriteInt32(0);
    return w;
  }
  static std::uint16_t CreatedRoom(TestClient& c) {
    const Bytes payload = ExpectNext(c, S::CreateSuccess);
    net::MessageReader r(payload);
    return net::ReadRoom(r).Id;
  }
  std::size_t OpenRoomCount(TestClient& c) {
    c.Send(S::GetOpenRooms);
    const Bytes payload = ExpectNext(c, S::GetOpenRooms);
    net::MessageReader r(payload);
    std::size_t n = 0;
    for (; r.Remaining() > 0; ++n) net::ReadRoom(r);
    return n;
  }

  DataDir dir_;
  std::unique_ptr<TestServer> server_;
};

// A bound of 64 bytes takes every sign-in answer but no room answer with a long room name (Create)
// and no join answer (Join), while the announcement of a short-named joiner still fits.
TEST_F(RoomSlowReaderTest, OverflowingTheAnswerToCreateOrJoinDropsOnlyThatClient) {
  StartServer(64);
  auto creator = SignedIn("ann");
  Create(*creator, "a-name-of-twenty-ch.");
  EXPECT_TRUE(creator->WaitDisconnected());
  auto host = SignedIn("h");
  EXPECT_EQ(OpenRoomCount(*host), 0u) << "the dropped creator's room stays listed";

  Create(*host, "r");
  const std::uint16_t room = CreatedRoom(*host);
  auto joiner = SignedIn("jo");
  joiner->Send(S::Join, JoinRequest(room));
  EXPECT_TRUE(joiner->WaitDisconnected());
  {
    const Bytes payload = ExpectNext(*host, S::PlayerJoined);
    net::MessageReader r(payload);
    const game::Player p = net::ReadPlayer(r);
    EXPECT_EQ(p.Name, "jo");
    EXPECT_EQ(p.posi, 1);
  }
  const Bytes left = ExpectNext(*host, S::PlayerLeft);
  net::MessageReader r(left);
  r.ReadUInt16();
  EXPECT_EQ(r.ReadUInt32(), host->Raw().ID()) << "the host stays host";
  EXPECT_EQ(r.ReadString(), "jo");
  EXPECT_EQ(OpenRoomCount(*host), 1u);
}

// Frames handled in one go queue up for the other members without being written in between: 27
// relayed probes (9 bytes each) fit a bound of 256 bytes, and the PlayerLeft (21 bytes) of the
// leaver that follows them passes it, so both other members are dropped while the leave is being
// announced, the room with them.
TEST_F(RoomSlowReaderTest, OverflowingTheAnnouncementOfALeaveDropsTheListenersAfterwards) {
  StartServer(256);
  auto b = SignedIn("bo");
  Create(*b, "r");
  const std::uint16_t room = CreatedRoom(*b);
  NeverReader a(server_->Port());
  a.SignUpAndIn("al");
  a.Send(S::Join, JoinRequest(room));
  ExpectNext(*b, S::PlayerJoined);
  auto c = SignedIn("cy");
  c->Send(S::Join, JoinRequest(room));
  ExpectNext(*c, S::JoinSuccess);
  ExpectNext(*b, S::PlayerJoined);

  std::vector<std::pair<std::uint16_t, net::MessageWriter>> frames;
  net::MessageWriter ping;
  ping.WriteUInt16(room);
  for (int i = 0; i < 27; ++i) frames.emplace_back(S::PingSend, ping);
  frames.emplace_back(S::Leave, net::MessageWriter());
  a.SendAll(frames);
  EXPECT_TRUE(b->WaitDisconnected());
  EXPECT_TRUE(c->WaitDisconnected());
  auto other = SignedIn("dee");
  EXPECT_EQ(OpenRoomCount(*other), 0u) << "the room outlived its last member";
}

// A member that never reads is dropped in the middle of a relay; the members after it in the
// room still hear every probe.
TEST_F(RoomSlowReaderTest, ARelayReachesEveryoneWhenAMemberIsDroppedDuringIt) {
  StartServer(4096);
  auto a = SignedIn("ann");
  Create(*a, "r");
  const std::uint16_t room = CreatedRoom(*a);
  NeverReader b(server_->Port());
  b.SignUpAndIn("bo");
  b.Send(S::Join, JoinRequest(room));
  ExpectNext(*a, S::PlayerJoined);
  auto c = SignedIn("cy");
  c->Send(S::Join, JoinRequest(room));
  ExpectNext(*c, S::JoinSuccess);
  ExpectNext(*a, S::PlayerJoined);

  net::MessageWriter ping;
  ping.WriteUInt16(room);
  std::size_t sent = 0, heard = 0;
  bool bDropped = false;
  constexpr std::size_t kBatch = 1000, kMaxBatches = 600;
  for (std::size_t batch = 0; batch < kMaxBatches && !bDropped; ++batch) {
    for (std::size_t i = 0; i < kBatch; ++i) a->Send(S::PingSend, ping);
    sent += kBatch;
    while (heard < sent) {
      auto m = c->Next(std::chrono::seconds(3));
      if (!m) break;
      if (m->Tag() == S::PingSend) ++heard;
      if (m->Tag() == S::PlayerLeft) bDropped = true;
    }
    if (heard < sent) break;
  }
  ASSERT_TRUE(bDropped) << "the member that never reads was not dropped after " << sent << " probes";
  EXPECT_EQ(heard, sent);
}

}  // namespace
