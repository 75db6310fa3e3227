/*
 * Runs the connection to the game server across two threads. With the hand-over on, the network
 * callbacks post messages and disconnects to a task queue, and Update runs that queue on the main
 * thread after looking at a pending connect attempt. A message then passes through Deliver, where
 * the race hold may keep it back before MessageReceived is raised. CreateClient makes the log
 * pointer and queue the callbacks rely on, and Close ends the subscriptions before it releases
 * either the client or the queue.
 */
#include "game/core/server_client.hpp"

#include <chrono>
#include <exception>

#include "base/task_queue.hpp"
#include "base/traffic.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/connection_watch.hpp"
#include "net/address_family.hpp"
#include "net/racing_subjects.hpp"
#include "net/tags.hpp"

namespace game {

namespace {

const char* FamilyName(net::AddressFamily family) { return family == net::AddressFamily::IPv6 ? "IPv6" : "IPv4"; }

// An exception_ptr cannot be read directly, so it is thrown again and caught by type; anything not
// derived from std::exception gets a fixed text.
std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// The racing plug-in's tags, which the race hold keeps back.
constexpr uint16_t kRaceFirst = net::RacingSubjects::Shift;
constexpr uint16_t kRaceLast = net::RacingSubjects::Shift + net::Tags::TagsPerPlugin;

}  // namespace

ServerClient::ServerClient() : raceHold_(kRaceFirst, kRaceLast) {
  const auto& build = BuildSettings::Current();
  settings.address = build.serverAddress;
  settings.port = build.serverPort;
  settings.family = net::AddressFamilyOf(settings.address, settings.family);
}

ServerClient::ServerClient(Settings s) : settings(std::move(s)), raceHold_(kRaceFirst, kRaceLast) {}

ServerClient::~ServerClient() { Close(); }

void ServerClient::Awake() { CreateClient(); }

// The log pointer and the queue are set before the subscriptions, because the callbacks use both
// from the network thread.
void ServerClient::CreateClient() {
  log_ = &engine::World::Current().log();
  queue_ = std::make_unique<base::TaskQueue>(settings.cache.MaxCachedTasks);
  net::ClientOptions options;
  engine::Log* log = log_;
  options.Log = [log](std::string_view line) { log->Warning(std::string("[net] ") + std::string(line)); };
  client_ = std::make_unique<net::Client>(settings.cache, std::move(options));
  receivedSub_ =
      client_->MessageReceived.Subscribe([this](const net::MessageReceivedEventArgs& e) { OnNetworkMessage(e); });
  disconnectedSub_ =
      client_->Disconnected.Subscribe([this](const net::DisconnectedEventArgs& e) { OnNetworkDisconnect(e); });
}

void ServerClient::Start() {
  if (settings.connectAutomatically) Connect(settings.address, settings.port, settings.family);
}

void ServerClient::Update() {
  // The connect outcome is taken up first, so the sign-in scene is requested before this frame's
  // queued messages reach their handlers.
  PollConnect();
  // There is no queue before CreateClient has run or after Close.
  if (!queue_) return;
  queue_->RunAll(
      [this](std::exception_ptr error) { log_->Error("a handler of the connection failed: " + ErrorText(error)); });
}

void ServerClient::OnDestroy() { Close(); }

void ServerClient::OnApplicationQuit() { Close(); }

void ServerClient::Connect(const std::string& address, uint16_t port, net::AddressFamily family) {
  engine::Log& log = engine::World::Current().log();
  try {
    // pending_ stays valid from BeginConnect until PollConnect takes the result or Close drops it,
    // so it doubles as the mark of an attempt under way.
    if (pending_.valid()) {
      log.Info("a connect attempt is under way; " + address + " on port " + std::to_string(port) + " waits for it");
      return;
    }
    // Close releases the client, so a connect after it has to build the client, queue and
    // subscriptions again.
    if (!client_) CreateClient();
    // Kept as a member because the outcome is logged in a later frame, when these arguments are
    // gone.
    pendingWhere_ = address + " on port " + std::to_string(port) + " using " + FamilyName(family) + ".";
    pending_ = client_->BeginConnect(address, port, family);
  } catch (const std::exception& e) {
    pending_ = {};
    log.Error(std::string(e.what()) + "::::error");
  }
}

void ServerClient::PollConnect() {
  // A wait of zero seconds only asks whether the result is there, so the frame does not block on
  // the network.
  if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  engine::Log& log = engine::World::Current().log();
  try {
    // get() rethrows an exception of the attempt into the catch below and leaves pending_ invalid,
    // which lets the next Connect start. Its bool is passed over: Connected() tells whether the
    // link is still up now, a moment after the attempt ended.
    pending_.get();
    if (Connected()) {
      engine::SceneManager::LoadScene("Login");
      if (auto* watch = GetComponent<ConnectionWatch>()) StartCoroutine(watch->StartTimer());
      log.Info("Connected to " + pendingWhere_);
    } else {
      log.Warning("Connection failed to " + pendingWhere_);
      if (auto error = client_ ? client_->LastError() : std::error_code{})
        log.Warning("the connect attempt ended with: " + error.message());
    }
  } catch (const std::exception& e) {
    log.Error(std::string(e.what()) + "::::error");
  }
}

void ServerClient::TryConnect() { Connect(settings.address, settings.port, settings.family); }

bool ServerClient::SendMessage(const net::Message& message, net::SendMode mode) {
  // Noted before the outcome is known, so a call that ends up sending nothing is noted too.
  base::Traffic::NoteOut();
  engine::Log& log = engine::World::Current().log();
  try {
    if (client_ && client_->SendMessage(message, mode)) return true;
    log.Warning("the message with tag " + std::to_string(message.Tag()) + " was not sent: not connected to the server");
  } catch (const std::exception& e) {
    log.Error("sending the message with tag " + std::to_string(message.Tag()) + " failed: " + e.what());
  }
  return false;
}

// OnDestroy, OnApplicationQuit and the destructor all come here, so a second call has to find
// everything already empty and change nothing.
void ServerClient::Close() {
  // Unsubscribing first waits for a raise running on the network thread, so nothing queues a task
  // into the queue released below.
  receivedSub_.Unsubscribe();
  disconnectedSub_.Unsubscribe();
  // Releasing the client ends an attempt under way; its outcome is of no interest any more.
  client_.reset();
  // With the future dropped Connecting() is false again, and a later Connect is not turned away.
  pending_ = {};
  queue_.reset();
  raceHold_.Clear();
}

bool ServerClient::Connected() const { return client_ && client_->Connected(); }

uint16_t ServerClient::ID() const { return client_ ? client_->ID() : 0; }

net::Pooled<net::MessageWriter> ServerClient::CreateWriter() {
  if (client_) return client_->CreateWriter();
  // Without a client the writer belongs to no pool. Callers can still build their request, and
  // SendMessage then logs that it was not sent.
  return net::Pooled<net::MessageWriter>(std::make_unique<net::MessageWriter>(), nullptr);
}

net::Pooled<net::Message> ServerClient::CreateMessage(uint16_t tag, const net::MessageWriter& writer) {
  if (client_) return client_->CreateMessage(tag, writer);
  return net::Pooled<net::Message>(std::make_unique<net::Message>(net::Message::Create(tag, writer)), nullptr);
}

void ServerClient::ReleaseRaceMessages() {
  // Raised directly and not through Deliver, so a released message is not offered to the hold a
  // second time.
  raceHold_.Release([this](const net::MessageReceivedEventArgs& e) { MessageReceived.Raise(*this, e); });
}

void ServerClient::Deliver(const net::MessageReceivedEventArgs& e) {
  // Offer returns true when the hold has kept the message; it is then raised later by
  // ReleaseRaceMessages, or dropped.
  if (!raceHold_.Offer(e)) MessageReceived.Raise(*this, e);
}

size_t ServerClient::PendingTasks() const { return queue_ ? queue_->Pending() : 0; }

// Network thread from here on: touch no game state, only the log and the queue.

void ServerClient::OnNetworkMessage(const net::MessageReceivedEventArgs& e) {
  // Without the hand-over the handlers run right here on the network thread, past both the queue
  // and the race hold.
  if (!settings.handToMainThread) {
    MessageReceived.Raise(*this, e);
    return;
  }
  if (settings.logReceivedMessages) log_->Write(engine::LogLevel::Info, "Message Received");
  // The task captures a copy of the arguments, since it runs after this callback has returned.
  queue_->Post([this, e] { Deliver(e); });
}

void ServerClient::OnNetworkDisconnect(const net::DisconnectedEventArgs& e) {
  // A disconnect started on this side is expected and gets no warning, but it is still passed on
  // below.
  if (!e.LocalDisconnect) log_->Warning("Disconnected from server, error: " + e.ErrorText());
  if (!settings.handToMainThread) {
    Disconnected.Raise(*this, e);
    return;
  }
  // The hold is cleared inside the task because it is used on the main thread. Race messages still
  // kept are gone before the Disconnected handlers run.
  queue_->Post([this, e] {
    raceHold_.Clear();
    Disconnected.Raise(*this, e);
  });
}

}  // namespace game
