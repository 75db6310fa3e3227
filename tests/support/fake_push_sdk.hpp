#pragma once
// A push service whose notifications the test delivers: it records what the game asked of it (the
// application id, the foreground display, the device tags, the channel token) and hands a delivered
// notification to the received or opened handler on the next Pump, as the real one does.
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "sdk/push/push_sdk.hpp"

namespace test_support {

class FakePushSdk : public sdk::push::PushSdk {
 public:
  std::string appId;
  int inits = 0;
  sdk::push::ForegroundDisplay display = sdk::push::ForegroundDisplay::Notification;
  std::map<std::string, std::string> tags;
  std::string token;

  void Init(const std::string& id, Handler received, Handler opened) override {
    appId = id;
    ++inits;
    received_ = std::move(received);
    opened_ = std::move(opened);
  }
  void SetForegroundDisplay(sdk::push::ForegroundDisplay d) override { display = d; }
  void EndInit() override {}
  void SendTag(const std::string& key, const std::string& value) override { tags[key] = value; }
  void SetChannelToken(const std::string& t) override { token = t; }
  void Pump() override {
    while (!pending_.empty()) {
      auto [n, opened] = std::move(pending_.front());
      pending_.pop_front();
      const Handler& h = opened ? opened_ : received_;
      if (h) h(n);
    }
  }

  void Deliver(sdk::push::Notification n, bool opened = false) { pending_.emplace_back(std::move(n), opened); }

 private:
  Handler received_, opened_;
  std::deque<std::pair<sdk::push::Notification, bool>> pending_;
};

}  // namespace test_support
