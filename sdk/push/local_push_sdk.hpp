#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "sdk/push/push_sdk.hpp"

namespace sdk::push {

// The push SDK of this machine: it waits for notifications on gallopra-server's push channel.
// With a channel token (SetChannelToken) a thread of its own keeps one connection to the channel
// open, names the token, sends the device tags, and queues every notification that arrives; Pump
// hands them to the received handler on the main thread. A lost connection is tried again after
// 1 s, then after twice as long each time up to 30 s; a token the server refuses is not tried
// again until a new one is set.
//
// The server addresses a device by its tag "fbid", which must be the signed-in account's id.
// With foreground display Notification (the system shows what arrives), Open() stands in for the
// player tapping the last notification shown: the opened handler gets it on the next Pump.
class LocalPushSdk : public PushSdk {
 public:
  enum class State { Idle, Connecting, Listening, Refused };
  struct Config {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // the server's push_port; 0: never connects
    // Receives the SDK's log lines; called on the SDK's thread or the main thread.
    std::function<void(std::string_view)> log;
  };

  explicit LocalPushSdk(Config config);
  ~LocalPushSdk() override;
  LocalPushSdk(const LocalPushSdk&) = delete;
  LocalPushSdk& operator=(const LocalPushSdk&) = delete;

  void Init(const std::string& appId, Handler received, Handler opened) override;
  void SetForegroundDisplay(ForegroundDisplay display) override;
  void EndInit() override;
  void SendTag(const std::string& key, const std::string& value) override;
  void SetChannelToken(const std::string& token) override;
  void Pump() override;

  // The player taps the last notification shown (with `actionId` for an action button).
  void Open(const std::string& actionId = "");
  State GetState() const;

 private:
  void Run();
  void Log(std::string_view line) const;

  const Config config_;
  Handler received_;
  Handler opened_;
  ForegroundDisplay display_ = ForegroundDisplay::Notification;
  bool initialized_ = false;
  std::optional<Notification> lastShown_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string token_;
  std::string refusedToken_;
  std::uint64_t tokenGeneration_ = 0;
  std::map<std::string, std::string> tags_;
  std::uint64_t tagGeneration_ = 0;
  std::deque<Notification> inbox_;
  std::deque<Notification> openedQueue_;
  // Pump's side of the swap, kept: even an empty deque holds storage, and one made every frame
  // would allocate every frame. A handler that pumps again is not let in (the next frame has it).
  std::deque<Notification> arrivedNow_, openedNow_;
  bool pumping_ = false;
  State state_ = State::Idle;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sdk::push
