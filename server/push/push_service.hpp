#pragma once
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/push/push_hub.hpp"
#include "server/push/push_tokens.hpp"
#include "server/push/relay_limiter.hpp"
#include "server/server_context.hpp"
#include "server/session_host.hpp"
#include "server/store/store_notice.hpp"

namespace server {

class LoginPlugin;
class Session;

// Pushed notifications between friends, in the server process:
//   - channel tokens for signed-up players, handed out for a correct user name and password
//     (encrypted as the sign-in encrypts it, and throttled with the sign-ins);
//   - the relay, which takes a notification from a signed-in player (named by its token) to one of
//     that player's friends, at a bounded rate, with the sender filled in by the server;
//   - the push channel, a port of its own where each device keeps one connection open and waits:
//     it names its token, tags itself with its account id, and receives what is addressed to that
//     account. The connections are served on the network thread like the game's, so a waiting
//     device holds a socket and a little memory, never a thread.
//
// The HTTP side calls IssueToken and Relay from its own threads; they run on the network thread
// and the caller waits for the answer.
class PushService : private SessionHost {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };
  struct RelayRequest {
    std::string token;  // from "Authorization: Bearer <token>"
    std::string tago, msgo, wtag, maqsad, mago;
  };
  static constexpr std::size_t MaxDevices = 4096;
  static constexpr int MaxWaitingPerAddress = 16;   // connected but not yet listening
  static constexpr std::size_t MaxTextBytes = 512;  // msgo and mago
  static constexpr std::size_t MaxOutbound = 64 * 1024;
  // Notifications from other servers of the store being fetched at once; more are dropped.
  static constexpr int MaxRelayedInFlight = 256;

  // Passwords are checked as `login` checks them, against the same throttle.
  PushService(ServerContext& context, LoginPlugin& login);
  ~PushService() override;
  PushService(const PushService&) = delete;
  PushService& operator=(const PushService&) = delete;

  // Opens the channel's port (0 picks a free one); throws std::runtime_error.
  void Listen(const std::string& bindAddress, std::uint16_t port);
  std::uint16_t Port() const { return port_; }
  // Closes the port and every device connection. Network thread.
  void Close();

  // From any thread but the network thread: wait for the answer.
  Answer IssueToken(std::string user, std::string passBase64, std::string address);
  Answer Relay(RelayRequest request);

 private:
  struct Device {
    std::weak_ptr<Session> session;
    std::string host;
    std::int64_t account = 0;  // set once its token was accepted
    bool refused = false;
    std::unique_ptr<asio::steady_timer> deadline;
  };

  asio::awaitable<Answer> IssueTokenHere(std::string user, std::string passBase64, std::string address);
  asio::awaitable<Answer> RelayHere(RelayRequest request);
  // A notification relayed through another server of the store, for an account here.
  asio::awaitable<void> DeliverRelayed(StoreNotice notice);
  Answer Wait(asio::awaitable<Answer> work);

  asio::awaitable<void> AcceptLoop();
  asio::awaitable<void> OnMessage(Session& session, const net::Message& message) override;
  void OnStopped(Session& session, const std::string& reason) override;
  Log& SessionLog() override { return context_.log; }
  std::chrono::milliseconds FrameTimeout() const override;
  std::size_t MaxOutboundBytes() const override { return MaxOutbound; }
  void OnListen(Session& session, Device& device, const net::Message& message);
  void OnTag(Session& session, Device& device, const net::Message& message);
  void Refuse(Session& session, Device& device, const std::string& reason);
  int WaitingFrom(const std::string& host) const;
  std::optional<std::uint16_t> AllocateId();

  ServerContext& context_;
  LoginPlugin& login_;
  PushTokens tokens_;
  RelayLimiter limiter_;
  PushHub hub_;
  int relayedInFlight_ = 0;
  asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::unordered_map<std::uint16_t, Device> devices_;
  std::uint16_t nextId_ = 1;
};

}  // namespace server
