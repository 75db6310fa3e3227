/*
 * Runs a worker thread that holds the push connection and a main-thread side that delivers what it
 * received. Tokens, tags, queues and the state are shared under `mutex_`; the handlers, display
 * setting and Pump's own deques are not touched by the worker. A setter changes its value, raises
 * a generation counter and signals `changed_`, and the worker compares counters to see what it
 * must redo.
 */
#include "sdk/push/local_push_sdk.hpp"

#include <algorithm>
#include <chrono>

#include "base/traffic.hpp"
#include "net/client.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/push_note.hpp"
#include "net/push_subjects.hpp"

namespace sdk::push {
namespace {

using net::PushSubjects;
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLastRetry = std::chrono::seconds(30);
// Notifications held for the main thread; past that the oldest go.
constexpr std::size_t kMaxInbox = 64;

}  // namespace

// Started in the body, when the members Run uses have been initialised.
LocalPushSdk::LocalPushSdk(Config config) : config_(std::move(config)) {
  thread_ = std::thread([this] { Run(); });
}

// `stop_` is set under the lock so the worker cannot test it, miss the signal and sleep on. The
// join lasts until the worker finishes the network step it is in.
LocalPushSdk::~LocalPushSdk() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LocalPushSdk::Log(std::string_view line) const {
  if (config_.log) config_.log(line);
}

// The application id is not used. Until EndInit, Pump takes notifications off the queues without
// calling the handlers, so finish initialisation before pumping.
void LocalPushSdk::Init(const std::string&, Handler received, Handler opened) {
  received_ = std::move(received);
  opened_ = std::move(opened);
}

void LocalPushSdk::SetForegroundDisplay(ForegroundDisplay display) { display_ = display; }

void LocalPushSdk::EndInit() { initialized_ = true; }

void LocalPushSdk::SendTag(const std::string& key, const std::string& value) {
  {
    std::lock_guard lock(mutex_);
    // Setting the same tag to the same value twice raises the generation once, so nothing is sent
    // again.
    auto [it, fresh] = tags_.try_emplace(key, value);
    if (!fresh && it->second == value) return;
    it->second = value;
    ++tagGeneration_;
  }
  changed_.notify_all();
}

// A new generation ends the current connection or cuts a retry wait short. With an empty token the
// worker then sleeps until another is set.
void LocalPushSdk::SetChannelToken(const std::string& token) {
  {
    std::lock_guard lock(mutex_);
    if (token == token_) return;
    token_ = token;
    ++tokenGeneration_;
  }
  changed_.notify_all();
}

LocalPushSdk::State LocalPushSdk::GetState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Works on a copy, so the same notification can be opened again; does nothing if none was shown.
void LocalPushSdk::Open(const std::string& actionId) {
  if (!lastShown_) return;
  Notification n = *lastShown_;
  n.actionId = actionId;
  std::lock_guard lock(mutex_);
  openedQueue_.push_back(std::move(n));
}

void LocalPushSdk::Pump() {
  // A nested swap would change the deques the outer call is looping over.
  if (pumping_) return;
  {
    std::lock_guard lock(mutex_);
    if (inbox_.empty() && openedQueue_.empty()) return;
    // The lock covers the swap only. Handlers run without it, so they may call SendTag or Open,
    // which take it themselves.
    arrivedNow_.swap(inbox_);
    openedNow_.swap(openedQueue_);
  }
  base::Traffic::NoteIn(arrivedNow_.size() + openedNow_.size());
  pumping_ = true;
  // Whatever a handler throws, the next frame pumps again and finds these gone.
  struct Done {
    LocalPushSdk& sdk;
    ~Done() {
      sdk.arrivedNow_.clear();
      sdk.openedNow_.clear();
      sdk.pumping_ = false;
    }
  } done{*this};
  for (auto& n : arrivedNow_) {
    n.displayType = display_ == ForegroundDisplay::Notification ? 1 : 0;
    if (display_ == ForegroundDisplay::Notification) lastShown_ = n;
    if (initialized_ && received_) received_(n);
  }
  for (const auto& n : openedNow_) {
    if (initialized_ && opened_) opened_(n);
  }
}

// Each round of the loop is one connection attempt. The lock is released around the client's
// calls, because the subscribed callbacks take it too.
void LocalPushSdk::Run() {
  auto retry = std::chrono::steady_clock::duration(kFirstRetry);
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // With port 0 only `stop_` ends this wait.
    changed_.wait(lock, [this] { return stop_ || (config_.port != 0 && !token_.empty() && token_ != refusedToken_); });
    if (stop_) break;
    const std::string token = token_;
    const std::uint64_t generation = tokenGeneration_;
    state_ = State::Connecting;
    bool disconnected = false;
    bool refused = false;
    lock.unlock();

    net::Client client({}, net::ClientOptions{std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
                                              [this](std::string_view line) { Log(line); }});
    // Subscribed before connecting, so early messages are not missed. The callbacks refer to this
    // round's locals and are unsubscribed before those go.
    auto onMessage = client.MessageReceived.Subscribe([&](const net::MessageReceivedEventArgs& args) {
      const net::Message& m = args.GetMessage();
      try {
        net::MessageReader r(m);
        std::lock_guard guard(mutex_);
        switch (m.Tag()) {
          case PushSubjects::Listening: state_ = State::Listening; break;
          case PushSubjects::Refused:
            refused = true;
            // Records the token this connection sent, as `token_` may have changed since.
            refusedToken_ = token;
            Log("push channel refused the token: " + r.ReadString());
            break;
          case PushSubjects::TagRefused: {
            const std::string key = r.ReadString();
            Log("push channel refused the tag " + key + ": " + r.ReadString());
            break;
          }
          case PushSubjects::Notification: {
            const net::PushNote note = net::ReadPushNote(r);
            Notification n;
            n.body = note.Body;
            if (!note.Data.empty()) n.additionalData.emplace(note.Data.begin(), note.Data.end());
            // At 64 held, the next arrival pushes out the oldest.
            if (inbox_.size() >= kMaxInbox) inbox_.pop_front();
            inbox_.push_back(std::move(n));
            break;
          }
          default: break;
        }
      } catch (const std::exception& e) {
        Log(std::string("unreadable frame from the push channel: ") + e.what());
      }
      changed_.notify_all();
    });
    auto onClosed = client.Disconnected.Subscribe([&](const net::DisconnectedEventArgs&) {
      std::lock_guard guard(mutex_);
      disconnected = true;
      changed_.notify_all();
    });

    const bool connected = client.Connect(config_.host, config_.port, net::AddressFamily::IPv4);
    lock.lock();
    if (connected) {
      retry = kFirstRetry;
      lock.unlock();
      net::MessageWriter w;
      w.WriteString(token);
      client.SendMessage(net::Message::Create(PushSubjects::Listen, w));
      lock.lock();
      // Zero is also the generation before any tag is set, so a new connection sends the full set
      // once there is one.
      std::uint64_t sentTags = 0;
      for (;;) {
        if (sentTags != tagGeneration_) {
          sentTags = tagGeneration_;
          // A copy, as the lock is released while sending. If a tag changes meanwhile, generation
          // 3 becomes 4 and the loop sends the set again.
          const auto tags = tags_;
          lock.unlock();
          for (const auto& [key, value] : tags) {
            net::MessageWriter t;
            t.WriteString(key).WriteString(value);
            client.SendMessage(net::Message::Create(PushSubjects::Tag, t));
          }
          lock.lock();
          continue;
        }
        changed_.wait(lock, [&] {
          return stop_ || disconnected || refused || generation != tokenGeneration_ || sentTags != tagGeneration_;
        });
        if (sentTags != tagGeneration_ && !(stop_ || disconnected || refused || generation != tokenGeneration_))
          continue;
        break;
      }
    } else {
      Log("push channel unreachable: " + client.LastError().message());
    }
    // After a refusal or a token change there is no delay: the wait at the top of the loop
    // decides.
    const bool again = !stop_ && !refused && generation == tokenGeneration_;
    state_ = refused ? State::Refused : State::Idle;
    lock.unlock();
    onMessage.Unsubscribe();
    onClosed.Unsubscribe();
    client.Disconnect();
    lock.lock();
    if (again) {
      // Lost or unreachable: try again a while later, unless the token changes first.
      changed_.wait_for(lock, retry, [&] { return stop_ || generation != tokenGeneration_; });
      // Doubled after the wait, so failures in a row wait 1, 2, 4, 8, 16, then 30 s.
      retry = std::min<std::chrono::steady_clock::duration>(retry * 2, kLastRetry);
    }
  }
}

}  // namespace sdk::push
