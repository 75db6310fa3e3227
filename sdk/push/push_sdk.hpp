#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sdk::push {

// A notification as the device receives it: its body text, how the system displayed it, the data
// the sender attached ("key" and "value" for the game's own notifications) and, when the player
// opened it with an action button, that button's id.
struct Notification {
  std::string body;
  int displayType = 0;
  std::optional<std::map<std::string, std::string>> additionalData;
  std::string actionId;
};

enum class ForegroundDisplay { None, Notification };

// The push-notification service as the game sees it: initialise with an application id and the
// received and opened handlers, say how notifications are shown while the game is in front, finish
// initialisation, and tag the device so that senders can address it.
//
// The local implementation receives through the game server's push channel. It listens only while
// it holds a channel token (the one the web service hands a signed-in player), and it delivers every
// notification later on the main thread (from Pump), never inside the call that started it.
class PushSdk {
 public:
  using Handler = std::function<void(const Notification&)>;

  virtual ~PushSdk() = default;

  virtual void Init(const std::string& appId, Handler received, Handler opened) = 0;
  virtual void SetForegroundDisplay(ForegroundDisplay display) = 0;
  virtual void EndInit() = 0;
  virtual void SendTag(const std::string& key, const std::string& value) = 0;
  // The channel token of the signed-in player; an empty token stops listening.
  virtual void SetChannelToken(const std::string& token) = 0;
  // Runs on the main thread once a frame: hands over what has arrived.
  virtual void Pump() = 0;
};

}  // namespace sdk::push
