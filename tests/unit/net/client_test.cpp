/*
 * Drives a real net::Client over loopback TCP against a peer whose bytes each test scripts by
 * hand. The peer runs blocking socket calls on a thread of its own, while handlers store what the
 * client raises under a mutex and the test thread waits on a condition variable before it asserts.
 * Connect succeeds once the peer's first frame, with flags 1 and a two-byte id, has come in, so
 * scripts for a working connection begin with it. A promise that a script fills is declared before
 * its stub: the stub's destructor joins the thread, so the promise outlives the script.
 */
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/client.hpp"
#include "net/framing.hpp"

namespace {

using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The length field counts what follows it: a two-byte payload gives length 5 (flags 1, tag 2,
// payload 2) and, with the four length bytes, 9 bytes on the wire.
Bytes Frame(std::uint8_t flags, std::uint16_t tag, const Bytes& payload) {
  Bytes out;
  net::Framing::Append(out, flags, tag, payload);
  return out;
}

// The id travels high byte first: 0x1234 becomes 0x12, 0x34 under flags 1 and tag 0.
Bytes IdFrame(std::uint16_t id) {
  return Frame(1, 0, {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)});
}

// A scripted peer: accepts one connection and runs `script` on it with blocking calls.
class StubServer {
 public:
  // Port 0 lets the system pick a free port. The acceptor is already listening when the thread
  // starts, so a client may connect before accept is reached. A bind that fails throws before
  // there is a thread to join.
  StubServer(std::function<void(tcp::socket&)> script, const char* address = "127.0.0.1")
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address(address), 0)) {
    thread_ = std::thread([this, script = std::move(script)] {
      std::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (!ec) script(socket);
    });
  }
  // Joining waits for the script to return, so nothing it captured by reference may be destroyed
  // earlier.
  ~StubServer() {
    std::error_code ignored;
    acceptor_.close(ignored);
    thread_.join();
  }
  // The port the system chose, known as soon as the constructor is done.
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  // Declared before the acceptor that is built on it, and so destroyed after it.
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Collects what the client raises, for assertions from the test thread.
struct Events {
  // Guards both lists; the handlers append and notify while holding it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<net::Message> messages;
  std::vector<net::DisconnectedEventArgs> disconnects;

  // The predicate runs with the mutex held, so it may read the lists but must not lock again. The
  // result is the predicate's last value: false means the time ran out with the condition still
  // unmet.
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, pred);
  }
};

// Tests keep this in a local declared after the client and the events, so it is destroyed before
// either of them.
struct Subscriptions {
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription received;
  net::Signal<const net::DisconnectedEventArgs&>::Subscription disconnected;
};

// Both handlers refer to the caller's events, which must stay alive while the subscriptions do.
// Subscribing before Connect means that nothing raised early is missed.
Subscriptions Watch(net::Client& client, Events& events) {
  Subscriptions s;
  s.received = client.MessageReceived.Subscribe([&events](const net::MessageReceivedEventArgs& args) {
    std::lock_guard lock(events.mutex);
    events.messages.push_back(args.GetMessage());
    events.changed.notify_all();
  });
  s.disconnected = client.Disconnected.Subscribe([&events](const net::DisconnectedEventArgs& args) {
    std::lock_guard lock(events.mutex);
    events.disconnects.push_back(args);
    events.changed.notify_all();
  });
  return s;
}

// Options with a log that swallows its text; the default limit of five seconds is far above what a
// loopback connection needs.
net::ClientOptions Quiet(std::chrono::milliseconds connectTimeout = 5000ms) {
  net::ClientOptions o;
  o.ConnectTimeout = connectTimeout;
  o.Log = [](std::string_view) {};
  return o;
}

// The id is held back for 100 ms, so a Connect that returned early would show a wrong ID() right
// after it. The 1000 sends then have to arrive as one exact byte sequence.
TEST(Client, ConnectWaitsForTheIdThenSendsAndReceivesInOrder) {
  std::promise<Bytes> received;
  StubServer stub([&](tcp::socket& s) {
    std::this_thread::sleep_for(100ms);  // Connect must still be waiting
    asio::write(s, asio::buffer(IdFrame(0x1234)));
    Bytes frames;
    Bytes chunk(4096);
    std::error_code ec;
    // TCP may deliver the 9000 bytes in any split, so the chunks are gathered until the full count
    // is in or the connection ends.
    while (frames.size() < 1000 * 9) {
      const std::size_t n = s.read_some(asio::buffer(chunk), ec);
      if (ec) break;
      frames.insert(frames.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    received.set_value(frames);
    // Sent after the client's frames have been read, so this one message answers a finished
    // upload.
    asio::write(s, asio::buffer(Frame(0, 515, {7, 7})));
    std::this_thread::sleep_for(100ms);
  });
  net::Client client({}, Quiet());
  Events events;
  auto subs = Watch(client, events);
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  EXPECT_TRUE(client.Connected());
  EXPECT_EQ(client.ID(), 0x1234);

  Bytes expected;
  for (int i = 0; i < 1000; ++i) {
    net::MessageWriter w;
    w.WriteUInt16(static_cast<std::uint16_t>(i));
    auto message = client.CreateMessage(768, w);
    ASSERT_TRUE(client.SendMessage(*message, net::SendMode::Reliable));
    // The same payload framed by hand: the comparison below covers length, flags and tag as well
    // as the order.
    const Bytes f = Frame(0, 768, Bytes(w.Data().begin(), w.Data().end()));
    expected.insert(expected.end(), f.begin(), f.end());
  }
  auto got = received.get_future();
  ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(got.get(), expected);

  ASSERT_TRUE(events.WaitFor([&] { return !events.messages.empty(); }));
  EXPECT_EQ(events.messages[0].Tag(), 515);
  EXPECT_EQ(Bytes(events.messages[0].Payload().begin(), events.messages[0].Payload().end()), (Bytes{7, 7}));

  // The stub closes after its script: a remote disconnect.
  ASSERT_TRUE(events.WaitFor([&] { return !events.disconnects.empty(); }));
  // The socket is a local of the stub's thread, so it closes when the script has returned, and the
  // client must report that as the other side's doing.
  EXPECT_FALSE(events.disconnects[0].LocalDisconnect);
  EXPECT_FALSE(client.Connected());
  // After the disconnect a send reports failure through its return value.
  EXPECT_FALSE(client.SendMessage(net::Message::Create(1)));
}

TEST(Client, SendsFromSeveralThreadsAtOnceAllArriveEachInItsOrder) {
  // Two threads send at once, in bursts and in trickles: no frame may be lost, doubled or held
  // back for want of a wake-up, and each thread's frames keep their order.
  constexpr int kEach = 2000;
  // Four length bytes, one for flags, two for the tag and two of payload; the fixed size lets the
  // stream be cut without a decoder.
  constexpr std::size_t kFrameSize = 9;  // a two-byte payload
  std::promise<Bytes> received;
  StubServer stub([&](tcp::socket& s) {
    asio::write(s, asio::buffer(IdFrame(1)));
    Bytes frames;
    Bytes chunk(4096);
    std::error_code ec;
    while (frames.size() < 2 * kEach * kFrameSize) {
      const std::size_t n = s.read_some(asio::buffer(chunk), ec);
      if (ec) break;
      frames.insert(frames.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    received.set_value(frames);
  });
  net::Client client({}, Quiet());
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  auto sender = [&client](std::uint16_t tag) {
    for (int i = 0; i < kEach; ++i) {
      net::MessageWriter w;
      w.WriteUInt16(static_cast<std::uint16_t>(i));
      client.SendMessage(*client.CreateMessage(tag, w));
      // Pauses at 0, 97, 194 and so on up to 1940, 21 times per thread, so sends meet both a busy
      // and an idle connection.
      if (i % 97 == 0) std::this_thread::sleep_for(200us);
    }
  };
  std::thread a(sender, 768), b(sender, 769);
  a.join();
  b.join();
  auto got = received.get_future();
  ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
  const Bytes frames = got.get();
  ASSERT_EQ(frames.size(), 2 * kEach * kFrameSize);
  int next[2] = {0, 0};
  for (std::size_t at = 0; at < frames.size(); at += kFrameSize) {
    const Bytes frame(frames.begin() + static_cast<std::ptrdiff_t>(at),
                      frames.begin() + static_cast<std::ptrdiff_t>(at + kFrameSize));
    // Threads may interleave freely, so a frame is matched against the next one due from tag 768
    // and otherwise has to be the next from 769. With next at {5, 3}, only 768 with 5 or 769 with
    // 3 passes; a repeated 768 with 4 counts as the second sender's and fails the check.
    const int who =
        frame == Frame(0, 768, {static_cast<std::uint8_t>(next[0] >> 8), static_cast<std::uint8_t>(next[0])}) ? 0 : 1;
    ASSERT_EQ(frame, Frame(0, static_cast<std::uint16_t>(768 + who),
                           {static_cast<std::uint8_t>(next[who] >> 8), static_cast<std::uint8_t>(next[who])}))
        << "frame " << at / kFrameSize;
    ++next[who];
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
}

TEST(Client, ConnectFailsWithoutAServer) {
  std::uint16_t port = 0;
  {
    // Binding and closing an acceptor yields a port number on which nobody listens any more.
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port = a.local_endpoint().port();
  }
  net::Client client({}, Quiet());
  Events events;
  auto subs = Watch(client, events);
  EXPECT_FALSE(client.Connect("127.0.0.1", port, net::AddressFamily::IPv4));
  EXPECT_FALSE(client.Connected());
  EXPECT_TRUE(client.LastError());
  // A connection that never came up raises no disconnect; the failure is told by the return value
  // and LastError().
  EXPECT_TRUE(events.disconnects.empty());
}

TEST(Client, ConnectGivesUpWhenTheIdNeverComes) {
  // Accepts but stays silent for a second. The 900 ms bound below is shorter than that, so the
  // client's own 200 ms limit has to end the wait, not the stub's close.
  StubServer stub([](tcp::socket&) { std::this_thread::sleep_for(1s); });
  net::Client client({}, Quiet(200ms));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
  EXPECT_EQ(client.LastError(), std::make_error_code(std::errc::timed_out));
}

TEST(Client, LocalDisconnectIsRaisedAsLocal) {
  // Reads until an error, so the stub does not close first and the disconnect is the client's.
  StubServer stub([](tcp::socket& s) {
    asio::write(s, asio::buffer(IdFrame(1)));
    Bytes sink(64);
    std::error_code ec;
    while (!ec) s.read_some(asio::buffer(sink), ec);
  });
  net::Client client({}, Quiet());
  Events events;
  auto subs = Watch(client, events);
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  client.Disconnect();
  ASSERT_EQ(events.disconnects.size(), 1u);  // raised before Disconnect returned
  EXPECT_TRUE(events.disconnects[0].LocalDisconnect);
  EXPECT_FALSE(client.Connected());
}

TEST(Client, DropsAServerThatSendsAnOversizedFrame) {
  StubServer stub([](tcp::socket& s) {
    asio::write(s, asio::buffer(IdFrame(9)));
    // A length of 2147483647 with nothing behind it: the client must refuse on the length alone.
    asio::write(s, asio::buffer(Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
    std::this_thread::sleep_for(300ms);
  });
  net::Client client({}, Quiet());
  Events events;
  auto subs = Watch(client, events);
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  ASSERT_TRUE(events.WaitFor([&] { return !events.disconnects.empty(); }));
  // The client ends this connection itself, yet it counts as not local, since nobody called
  // Disconnect.
  EXPECT_FALSE(events.disconnects[0].LocalDisconnect);
  EXPECT_NE(events.disconnects[0].ErrorText().find("exceeds the maximum"), std::string::npos)
      << events.disconnects[0].ErrorText();
}

TEST(Client, DropsAServerThatLeavesAFrameHalfSent) {
  StubServer stub([](tcp::socket& s) {
    asio::write(s, asio::buffer(IdFrame(9)));
    asio::write(s, asio::buffer(Bytes{0, 0, 0, 20, 0, 0, 1, 0xAA}));  // 20 bytes announced, 4 sent
    std::this_thread::sleep_for(1500ms);
  });
  auto options = Quiet();
  options.FrameTimeout = 200ms;
  net::Client client({}, options);
  Events events;
  auto subs = Watch(client, events);
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  // The wait of 1200 ms ends before the stub's 1500 ms sleep, so a disconnect seen here comes from
  // the 200 ms frame limit and not from the stub closing.
  ASSERT_TRUE(events.WaitFor([&] { return !events.disconnects.empty(); }, 1200ms))
      << "a frame that never completes must end the connection";
  EXPECT_FALSE(events.disconnects[0].LocalDisconnect);
  EXPECT_NE(events.disconnects[0].ErrorText().find("incomplete"), std::string::npos)
      << events.disconnects[0].ErrorText();
}

// The partial-frame time is per frame: a server whose frames keep straddling its writes (one and
// a half frames per write) for many times the limit is a healthy server.
TEST(Client, KeepsAServerWhoseFramesStraddleItsWrites) {
  // 30 writes 50 ms apart last about 1500 ms, over seven times the 200 ms limit set below.
  constexpr int kWrites = 30;
  StubServer stub([](tcp::socket& s) {
    asio::write(s, asio::buffer(IdFrame(9)));
    Bytes stream;
    for (int i = 0; i < kWrites * 3 / 2 + 1; ++i) {
      const Bytes f = Frame(0, 600, {static_cast<std::uint8_t>(i), 1, 2, 3});
      stream.insert(stream.end(), f.begin(), f.end());
    }
    // With 46 frames of 11 bytes the stream has 506 bytes, and 11 * 3 / 2 gives pieces of 16. The
    // ends of pieces and frames meet only at every eleventh write, so a part of some frame is
    // waiting for some 500 ms on end; a limit not restarted per frame would trip.
    const std::size_t piece = stream.size() / (kWrites * 3 / 2 + 1) * 3 / 2;
    std::error_code ec;  // a client that dropped us only ends the script
    for (int i = 0; i < kWrites && !ec; ++i) {
      asio::write(s, asio::buffer(stream.data() + i * piece, piece), ec);
      std::this_thread::sleep_for(50ms);
    }
    // The 30 pieces cover 480 bytes; this sends the remaining 26, which complete the last frames.
    asio::write(s, asio::buffer(stream.data() + kWrites * piece, stream.size() - kWrites * piece), ec);
    // Holds the socket open so that the stub's own close does not show up as a disconnect before
    // the check.
    std::this_thread::sleep_for(300ms);
  });
  auto options = Quiet();
  options.FrameTimeout = 200ms;
  net::Client client({}, options);
  Events events;
  auto subs = Watch(client, events);
  ASSERT_TRUE(client.Connect("127.0.0.1", stub.Port(), net::AddressFamily::IPv4));
  EXPECT_TRUE(events.WaitFor([&] { return events.messages.size() == kWrites * 3 / 2 + 1; }));
  // A handler may still run, so the list is read under its mutex. The message with disconnects[0]
  // is evaluated only when the check fails, that is when the list has an entry.
  std::lock_guard lock(events.mutex);
  EXPECT_TRUE(events.disconnects.empty()) << events.disconnects[0].ErrorText();
}

TEST(Client, ConnectsOverIPv6) {
  // A pointer, because the stub is made inside the try block but has to live until the end of the
  // test.
  std::unique_ptr<StubServer> stub;
  try {
    // On a machine without ::1 the bind throws before the stub's thread starts, and the test is
    // skipped instead of failed.
    stub = std::make_unique<StubServer>([](tcp::socket& s) { asio::write(s, asio::buffer(IdFrame(6))); }, "::1");
  } catch (const std::system_error&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  net::Client client({}, Quiet());
  EXPECT_TRUE(client.Connect("::1", stub->Port(), net::AddressFamily::IPv6));
  EXPECT_EQ(client.ID(), 6);
}

// No connection is made: writers, messages and readers work on a client that was never connected.
// The writer is still held while the message is made and read back.
TEST(Client, ReadersAndWritersComeFromItsPools) {
  net::CacheSettings cache;
  cache.MaxWriters = 1;
  net::Client client(cache, Quiet());
  auto w = client.CreateWriter();
  w->WriteString("abc");
  auto m = client.CreateMessage(3, *w);
  auto r = client.GetReader(*m);
  EXPECT_EQ(r->ReadString(), "abc");
  EXPECT_EQ(client.Cache().MaxWriters, 1);
}

}  // namespace
