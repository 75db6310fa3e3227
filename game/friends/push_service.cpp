/*
 * Keeps one push service and one channel token per world, and puts a do-nothing service in place
 * on first use when none was installed. Callers can therefore use Current() without a null check.
 */
#include "game/friends/push_service.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace game {

namespace {

// Used when no service is installed: takes every call and delivers nothing.
class NoPushSdk : public sdk::push::PushSdk {
 public:
  void Init(const std::string&, Handler, Handler) override {
    engine::LogInfo("no push-notification service is set up; friends' notifications are not received");
  }
  void SetForegroundDisplay(sdk::push::ForegroundDisplay) override {}
  void EndInit() override {}
  void SendTag(const std::string&, const std::string&) override {}
  void SetChannelToken(const std::string&) override {}
  void Pump() override {}
};

struct Installed {
  std::unique_ptr<sdk::push::PushSdk> sdk;
  std::string token;
};

Installed& Slot() { return engine::World::Current().Static<Installed>(); }

}  // namespace

sdk::push::PushSdk& PushService::Current() {
  Installed& slot = Slot();
  if (!slot.sdk) slot.sdk = std::make_unique<NoPushSdk>();
  return *slot.sdk;
}

// Works on the world it is given, which need not be the current one. The former service is
// destroyed, so a reference got from Current() must not be kept across this call.
void PushService::Install(engine::World& world, std::unique_ptr<sdk::push::PushSdk> sdk) {
  world.Static<Installed>().sdk = std::move(sdk);
}

const std::string& PushService::Token() { return Slot().token; }

void PushService::SetToken(const std::string& token) {
  Slot().token = token;
  Current().SetChannelToken(token);
}

}  // namespace game
