#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "game/core/message_hold.hpp"
#include "net/cache_settings.hpp"
#include "net/client.hpp"
#include "net/client_events.hpp"
#include "net/signal.hpp"

namespace engine {
class Log;
}
namespace base {
class TaskQueue;
}

namespace game {

// The messaging client on the persistent connection object. It owns the one connection to the game
// server: connects when its scene starts, loads the sign-in scene after every successful connect,
// and hands every received message and disconnect from the network thread to the main thread,
// where MessageReceived and Disconnected are raised once per frame in arrival order.
//
// A connect attempt runs on the network thread while the frames go on (a server that accepts but
// never answers must not freeze the screen); its outcome is taken up at the start of the first
// frame after it is known, and only then are the follow-up steps and the log line done.
class ServerClient : public engine::Component {
 public:
  // Read when the component wakes; the scene may change them before that.
  struct Settings {
    std::string address;  // the game server (build settings)
    uint16_t port = 4296;
    net::AddressFamily family = net::AddressFamily::IPv4;
    bool connectAutomatically = true;
    bool handToMainThread = true;  // every game handler touches scene state: keep it on
    bool logReceivedMessages = false;
    net::CacheSettings cache;  // pool sizes: 2 writers, 2 readers, 8 messages, 32 socket records, 16 tasks
  };

  // Takes the server address and port from the build settings.
  ServerClient();
  explicit ServerClient(Settings settings);
  ~ServerClient() override;

  Settings settings;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // Starts a connect attempt. Once it is over: loads "Login" and starts the watchdog's start timer
  // on success, and logs "Connected to ..." or "Connection failed to ...". A call while an attempt
  // is under way is logged and changes nothing.
  void Connect(const std::string& address, uint16_t port, net::AddressFamily family);
  // Connect with the configured address, port and family.
  void TryConnect();
  // Hands one message to the connection. A failure (not connected, library error) is logged and the
  // message is lost; returns whether it was queued for sending.
  bool SendMessage(const net::Message& message, net::SendMode mode = net::SendMode::Reliable);
  // Unsubscribes from the connection's events, releases it (closing the connection) and drops the
  // messages not yet handed over. A later Connect makes a new connection.
  void Close();

  bool Connected() const;
  // Whether a connect attempt is under way (its outcome not yet taken up).
  bool Connecting() const { return pending_.valid(); }
  uint16_t ID() const;

  // Pooled writers and messages for building requests; they go back to the pool when released.
  net::Pooled<net::MessageWriter> CreateWriter();
  net::Pooled<net::Message> CreateMessage(uint16_t tag, const net::MessageWriter& writer);

  engine::Event<ServerClient&, const net::MessageReceivedEventArgs&> MessageReceived;
  engine::Event<ServerClient&, const net::DisconnectedEventArgs&> Disconnected;

  // Tasks handed over by the network thread and not yet run.
  size_t PendingTasks() const;

  // Race messages that arrive between a room join and the race scene's start (the scene still
  // loading) are kept back and raised, in order, when the scene's handlers listen. Only messages
  // handed to the main thread are held.
  void HoldRaceMessages() { raceHold_.Hold(); }
  void ReleaseRaceMessages();
  void DropRaceMessages() { raceHold_.Clear(); }
  const MessageHold& raceHold() const { return raceHold_; }

 private:
  void CreateClient();
  // Takes up the outcome of the attempt under way once it is known.
  void PollConnect();
  void OnNetworkMessage(const net::MessageReceivedEventArgs& e);
  void OnNetworkDisconnect(const net::DisconnectedEventArgs& e);
  // Main thread: raises one handed-over message unless the race hold keeps it.
  void Deliver(const net::MessageReceivedEventArgs& e);

  engine::Log* log_ = nullptr;  // the world's log; safe to write from the network thread
  std::unique_ptr<net::Client> client_;
  std::unique_ptr<base::TaskQueue> queue_;
  std::future<bool> pending_;  // the connect attempt under way
  std::string pendingWhere_;   // its address, port and family as the log line names them
  MessageHold raceHold_;
  net::Signal<const net::MessageReceivedEventArgs&>::Subscription receivedSub_;
  net::Signal<const net::DisconnectedEventArgs&>::Subscription disconnectedSub_;
};

}  // namespace game
