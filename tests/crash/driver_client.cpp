/*
 * Sends requests over one connection and lets the caller wait for the answers by tag. Handlers
 * subscribed in the constructor queue incoming messages and note the disconnect; Await takes from
 * that queue, and mutex_ guards both. AddUser and Login only send, so their result says nothing
 * about the server's answer, which the caller has to fetch with Await.
 */
#include "tests/crash/driver_client.hpp"

#include <algorithm>
#include <vector>

#include "net/login_subjects.hpp"
#include "net/message_writer.hpp"

namespace crash {

DriverClient::DriverClient(std::string keyXml)
    : keyXml_(std::move(keyXml)),
      client_({}, net::ClientOptions{std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
                                     [](std::string_view) {}}) {
  received_ = client_.MessageReceived.Subscribe([this](const net::MessageReceivedEventArgs& args) {
    std::lock_guard lock(mutex_);
    inbox_.push_back(args.GetMessage());
    changed_.notify_all();
  });
  closed_ = client_.Disconnected.Subscribe([this](const net::DisconnectedEventArgs&) {
    std::lock_guard lock(mutex_);
    // Nothing sets this back to false, so an object serves a single connection.
    gone_ = true;
    changed_.notify_all();
  });
}

DriverClient::~DriverClient() {
  // client_ is declared before the mutex and the queue and so is destroyed after them; the
  // handlers must be detached first, or a late event would reach destroyed members.
  received_.Unsubscribe();
  closed_.Unsubscribe();
}

bool DriverClient::Connect(std::uint16_t port) { return client_.Connect("127.0.0.1", port, net::AddressFamily::IPv4); }

bool DriverClient::Send(std::uint16_t tag, const net::MessageWriter& writer) {
  return client_.SendMessage(net::Message::Create(tag, writer));
}

bool DriverClient::Send(std::uint16_t tag) { return client_.SendMessage(net::Message::Create(tag)); }

std::optional<net::Message> DriverClient::Await(std::initializer_list<std::uint16_t> tags,
                                                std::chrono::milliseconds timeout) {
  // A fixed deadline, so unrelated messages that wake the wait do not extend it.
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!inbox_.empty()) {
      net::Message m = std::move(inbox_.front());
      inbox_.pop_front();
      // A message that does not match is gone for good: waiting for a later answer first discards
      // an earlier one.
      if (std::find(tags.begin(), tags.end(), m.Tag()) != tags.end()) return m;
    }
    // Checked after the queue is drained, so an answer that arrived before the disconnect is still
    // returned.
    if (gone_) return std::nullopt;
    // A message that arrives just as the time runs out gets one more pass through the queue.
    if (changed_.wait_until(lock, until) == std::cv_status::timeout && inbox_.empty()) return std::nullopt;
  }
}

bool DriverClient::Gone() {
  std::lock_guard lock(mutex_);
  return gone_;
}

bool DriverClient::AddUser(const std::string& name, const std::string& password) {
  net::MessageWriter w;
  const std::vector<std::uint8_t> secret(password.begin(), password.end());
  // The purse asked for is ignored by the server, which gives its own starting purse.
  w.WriteString(name).WriteBytes(crypto::Rsa::Encrypt(secret, keyXml_)).WriteString("notfb").WriteInt64(0);
  w.WriteString(name);
  return Send(net::LoginSubjects::AddUser, w);
}

bool DriverClient::Login(const std::string& name, const std::string& password) {
  net::MessageWriter w;
  const std::vector<std::uint8_t> secret(password.begin(), password.end());
  w.WriteString(name).WriteBytes(crypto::Rsa::Encrypt(secret, keyXml_)).WriteString("notFb");
  return Send(net::LoginSubjects::LoginUser, w);
}

}  // namespace crash
