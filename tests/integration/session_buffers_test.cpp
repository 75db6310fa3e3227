// What a connection holds once a burst is through: the buffers a burst grew (the outbound bytes of
// a relay flood, a large message being handled) are given back, so that an idle connection stays
// small for the rest of its life.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <future>
#include <thread>

#include "net/framing.hpp"
#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "net/room_record.hpp"
#include "net/room_subjects.hpp"
#include "server/session.hpp"
#include "server/session_registry.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using S = net::RoomSubjects;

struct Held {
  std::size_t queued = 0;
  std::size_t buffers = 0;
};

// A session's figures, read on the network thread.
Held HeldBy(server::Server& server, std::uint16_t id) {
  std::promise<Held> done;
  asio::post(server.Context().io, [&] {
    Held h;
    if (auto s = server.Context().sessions.Find(id)) h = {s->QueuedBytes(), s->BufferBytes()};
    done.set_value(h);
  });
  return done.get_future().get();
}

// Once nothing is queued for the session (its last write is through), bounded in time.
Held Settled(server::Server& server, std::uint16_t id) {
  Held h = HeldBy(server, id);
  for (int i = 0; i < 500 && h.queued > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    h = HeldBy(server, id);
  }
  return h;
}

std::unique_ptr<TestClient> SignedIn(std::uint16_t port, const std::string& name) {
  auto c = ConnectedClient(port);
  c->AddUser(name, "pw");
  ExpectNext(*c, net::LoginSubjects::AddUserSuccess);
  c->Login(name, "pw");
  ExpectNext(*c, net::LoginSubjects::LoginSuccess);
  return c;
}

TEST(SessionBuffers, AreGivenBackOnceABurstIsThrough) {
  DataDir dir("session-buffers");
  TestServer server(dir.Path());
  server.Start();
  auto a = SignedIn(server.Port(), "ann");
  auto b = SignedIn(server.Port(), "bo");
  net::MessageWriter create;
  create.WriteString("r").WriteBool(true).WriteInt32(0).WriteByte(0);
  a->Send(S::Create, create);
  const Bytes made = ExpectNext(*a, S::CreateSuccess);
  net::MessageReader reader(made);
  const std::uint16_t room = net::ReadRoom(reader).Id;
  net::MessageWriter join;
  join.WriteUInt16(room).WriteInt32(0);
  b->Send(S::Join, join);
  ExpectNext(*b, S::JoinSuccess);
  ExpectNext(*a, S::PlayerJoined);

  // A message of 40 000 bytes for no plug-in, and 4000 probes relayed to b faster than it reads.
  net::MessageWriter large;
  large.WriteBytes(std::vector<std::uint8_t>(40000, 1));
  b->Send(4096, large);
  net::MessageWriter ping;
  ping.WriteUInt16(room);
  constexpr int kProbes = 4000;
  for (int i = 0; i < kProbes; ++i) a->Send(S::PingSend, ping);
  int heard = 0;
  while (heard < kProbes) {
    auto m = b->Next(std::chrono::seconds(10));
    if (!m) break;
    if (m->Tag() == S::PingSend) ++heard;
  }
  ASSERT_EQ(heard, kProbes);

  for (TestClient* c : {a.get(), b.get()}) {
    const Held h = Settled(server.Get(), c->Raw().ID());
    EXPECT_EQ(h.queued, 0u);
    // Two outbound buffers and the message buffer at 1 KiB at most each; the read buffer is let go
    // while the connection waits.
    EXPECT_LE(h.buffers, 3u * 1024) << "client " << c->Raw().ID();
  }
}

}  // namespace
