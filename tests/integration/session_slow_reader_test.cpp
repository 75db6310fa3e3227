// A peer that never reads: what the server queues for it is counted byte for byte against the
// bound, it stays while the queue holds as much as the bound and goes with the first frame past it.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_subjects.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
using asio::ip::tcp;
using S = net::RoomSubjects;

constexpr std::size_t kBound = 64 * 1024;
// A relayed probe: the frame head and the sender's id; a relayed needle stop: also the angle.
constexpr std::size_t kProbeBytes = net::Framing::LengthSize + net::Framing::HeaderSize + 2;
constexpr std::size_t kSpeedBytes = kProbeBytes + 4;

class SessionSlowReaderTest : public ::testing::Test {
 protected:
  SessionSlowReaderTest()
      : dir_("slow-reader"),
        server_(dir_.Path(),
                [](server::ServerSettings& s) {
                  s.maxOutboundBytes = kBound;
                  // The needle stops below are filler bytes, several within one gauge cycle: the
                  // race checks would hold all but the first back.
                  s.raceChecks = false;
                }),
        socket_(io_) {
    server_.Start();
  }

  // A host that reads, in a room with a peer that signs in, joins and then never reads a byte,
  // with a small receive window so that the kernel takes little of what the server sends it.
  void Meet() {
    host_ = ConnectedClient(server_.Port());
    host_->AddUser("host", "pw");
    ExpectNext(*host_, net::LoginSubjects::AddUserSuccess);
    host_->Login("host", "pw");
    ExpectNext(*host_, net::LoginSubjects::LoginSuccess);
    net::MessageWriter create;
    create.WriteString("r").WriteBool(true).WriteInt32(0).WriteByte(0);
    host_->Send(S::Create, create);
    const Bytes created = ExpectNext(*host_, S::CreateSuccess);
    room_ = static_cast<std::uint16_t>(created.at(0) << 8 | created.at(1));

    socket_.open(tcp::v4());
    socket_.set_option(asio::socket_base::receive_buffer_size(4096));
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), server_.Port()});
    Bytes idFrame(9);
    asio::read(socket_, asio::buffer(idFrame));  // the last bytes this peer reads
    id_ = static_cast<std::uint16_t>(idFrame[7] << 8 | idFrame[8]);
    Bytes frames;
    net::MessageWriter add, login, join;
    add.WriteString("never").WriteBytes(Encrypt("pw")).WriteString("notfb").WriteInt64(0).WriteString("never");
    login.WriteString("never").WriteBytes(Encrypt("pw")).WriteString("notFb");
    join.WriteUInt16(room_).WriteInt32(0);
    net::Framing::Append(frames, 0, net::LoginSubjects::AddUser, add.Data());
    net::Framing::Append(frames, 0, net::LoginSubjects::LoginUser, login.Data());
    net::Framing::Append(frames, 0, S::Join, join.Data());
    asio::write(socket_, asio::buffer(frames));
    ExpectNext(*host_, S::PlayerJoined);

    const std::string longName(64, 'f');
    filler_ = ConnectedClient(server_.Port());
    filler_->AddUser("filler", "pw", "notfb", 0, longName);
    ExpectNext(*filler_, net::LoginSubjects::AddUserSuccess);
    filler_->Login("filler", "pw");
    ExpectNext(*filler_, net::LoginSubjects::LoginSuccess);
  }

  // Everything `c` sent before has been handled once this returns.
  static void Fence(TestClient& c) {
    c.Send(S::GetOpenRooms);
    for (;;) {
      auto m = c.Next();
      ASSERT_TRUE(m) << "no answer to the fence";
      if (m->Tag() == S::GetOpenRooms) return;
    }
  }
  // A rider with a long name joins and leaves `count` times: the peer hears each arrival and
  // departure (about 300 bytes a time), which fills the kernel's buffers quickly.
  void Churn(std::size_t count) {
    net::MessageWriter join;
    join.WriteUInt16(room_).WriteInt32(0);
    for (std::size_t i = 0; i < count; ++i) {
      filler_->Send(S::Join, join);
      filler_->Send(S::Leave);
    }
    Fence(*filler_);
  }
  // The host sends `probes` probes and `speeds` needle stops; each reaches the peer. Returns once
  // the server handled them.
  void Relay(std::size_t probes, std::size_t speeds = 0) {
    net::MessageWriter ping, speed;
    ping.WriteUInt16(room_);
    speed.WriteUInt16(room_).WriteSingle(1.5f);
    for (std::size_t i = 0; i < probes; ++i) host_->Send(S::PingSend, ping);
    for (std::size_t i = 0; i < speeds; ++i) host_->Send(net::RacingSubjects::SpeedFactor, speed);
    Fence(*host_);
  }
  // The peer's queued outbound bytes as its network thread sees them; nothing once it is gone.
  std::optional<std::size_t> Queued() {
    auto promise = std::make_shared<std::promise<std::optional<std::size_t>>>();
    auto answer = promise->get_future();
    asio::post(server_.Get().Context().io, [this, promise] {
      const auto s = server_.Get().Context().sessions.Find(id_);
      promise->set_value(s && !s->Stopped() ? std::optional(s->QueuedBytes()) : std::nullopt);
    });
    return answer.get();
  }

  DataDir dir_;
  TestServer server_;
  std::unique_ptr<TestClient> host_;
  std::unique_ptr<TestClient> filler_;
  asio::io_context io_;
  tcp::socket socket_;
  std::uint16_t id_ = 0;
  std::uint16_t room_ = 0;
};

TEST_F(SessionSlowReaderTest, APeerThatNeverReadsIsDroppedOnceItsQueuePassesTheBound) {
  Meet();
  // Until the kernel's buffers are full the socket takes everything; then it stays queued. A
  // queue that holds bytes and does not move over a few round trips is one the socket takes no
  // more of.
  std::size_t sent = 0, still = 0;
  for (int same = 0; same < 3;) {
    ASSERT_LT(sent, 100'000u) << "the server's queue never held anything";
    if (still == 0) {
      // Batches well below the bound, so that a queue that starts to fill is seen before it passes it.
      Churn(64);
      sent += 64;
    }
    const auto queued = Queued();
    ASSERT_TRUE(queued.has_value()) << "dropped before its queue reached the bound";
    same = *queued == still && still > 0 ? same + 1 : 0;
    still = *queued;
    if (still > 0) std::this_thread::sleep_for(5ms);
  }
  ASSERT_LE(still, kBound);

  // Relays that fill the queue exactly to the bound are held, to the byte: 9- and 13-byte frames
  // make up any count of bytes from 96 on.
  const std::size_t room = kBound - still;
  ASSERT_GE(room, 96u);
  std::size_t speeds = 0;
  while ((room - speeds * kSpeedBytes) % kProbeBytes != 0) ++speeds;
  Relay((room - speeds * kSpeedBytes) / kProbeBytes, speeds);
  EXPECT_EQ(Queued(), kBound);

  // The next one would pass the bound: the peer goes, with the reason in the log, and the host
  // hears that it left.
  net::MessageWriter ping;
  ping.WriteUInt16(room_);
  host_->Send(S::PingSend, ping);
  const Bytes left = ExpectNext(*host_, S::PlayerLeft);
  EXPECT_EQ(left.at(0) << 8 | left.at(1), id_);
  EXPECT_EQ(Queued(), std::nullopt);
  EXPECT_TRUE(server_.LogContains("more than 65536 bytes queued for it: the client does not read"));
}

}  // namespace
