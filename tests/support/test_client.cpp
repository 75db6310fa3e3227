/*
 * Talks to the server over a real connection at message level. Handlers subscribed in the
 * constructor queue incoming messages and record the disconnect under one mutex, then wake Next
 * and WaitDisconnected, which wait on that state. The request helpers build payloads for Send, and
 * ExpectNext turns a missing or wrong answer into a test failure.
 */
#include "tests/support/test_client.hpp"

#include <gtest/gtest.h>

#include "net/login_subjects.hpp"

namespace testing_support {

TestClient::TestClient()
    : client_({}, net::ClientOptions{std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
                                     [](std::string_view) {}}) {
  received_ = client_.MessageReceived.Subscribe([this](const net::MessageReceivedEventArgs& args) {
    std::lock_guard lock(mutex_);
    inbox_.push_back(args.GetMessage());
    changed_.notify_all();
  });
  closed_ = client_.Disconnected.Subscribe([this](const net::DisconnectedEventArgs&) {
    std::lock_guard lock(mutex_);
    disconnected_ = true;
    changed_.notify_all();
  });
}

TestClient::~TestClient() {
  // client_ is declared first and so destroyed last; a handler still subscribed by then would
  // touch the mutex and inbox after they are gone.
  received_.Unsubscribe();
  closed_.Unsubscribe();
}

bool TestClient::Connect(std::uint16_t port) { return client_.Connect("127.0.0.1", port, net::AddressFamily::IPv4); }

void TestClient::Send(std::uint16_t tag, const net::MessageWriter& writer) {
  client_.SendMessage(net::Message::Create(tag, writer));
}

void TestClient::Send(std::uint16_t tag) { client_.SendMessage(net::Message::Create(tag)); }

std::optional<net::Message> TestClient::Next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before sleeping, so a message already queued returns at once. A
  // disconnect does not end the wait early.
  if (!changed_.wait_for(lock, timeout, [this] { return !inbox_.empty(); })) return std::nullopt;
  auto m = std::move(inbox_.front());
  inbox_.pop_front();
  return m;
}

bool TestClient::WaitDisconnected(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Once set, the flag stays set, so later calls return true at once.
  return changed_.wait_for(lock, timeout, [this] { return disconnected_; });
}

void TestClient::AddUser(const std::string& name, const std::string& password, const std::string& fbId,
                         std::int64_t cash, const std::string& displayName) {
  net::MessageWriter w;
  w.WriteString(name).WriteBytes(Encrypt(password)).WriteString(fbId).WriteInt64(cash);
  // An empty display name is replaced by the user name, so the payload has the same five fields
  // either way.
  w.WriteString(displayName.empty() ? name : displayName);
  Send(net::LoginSubjects::AddUser, w);
}

void TestClient::Login(const std::string& name, const std::string& password, const std::string& fbId) {
  net::MessageWriter w;
  w.WriteString(name).WriteBytes(Encrypt(password)).WriteString(fbId);
  Send(net::LoginSubjects::LoginUser, w);
}

void TestClient::UpdateCash(const std::string& name, std::int64_t cash) {
  net::MessageWriter w;
  w.WriteString(name).WriteInt64(cash);
  Send(net::LoginSubjects::UpdateCash, w);
}

std::unique_ptr<TestClient> ConnectedClient(std::uint16_t port) {
  auto c = std::make_unique<TestClient>();
  // Not a fatal check: the caller still gets a client after a failed connect, only an unconnected
  // one.
  EXPECT_TRUE(c->Connect(port)) << "connect to 127.0.0.1:" << port;
  return c;
}

Bytes ExpectNext(TestClient& c, std::uint16_t tag) {
  auto m = c.Next();
  if (!m) {
    ADD_FAILURE() << "no message, expected tag " << tag;
    return {};
  }
  // A wrong tag is reported, yet that message's payload is still returned.
  EXPECT_EQ(m->Tag(), tag);
  return Bytes(m->Payload().begin(), m->Payload().end());
}

}  // namespace testing_support
