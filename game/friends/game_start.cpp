/*
 * Sets up push at game start with empty handlers and picks the foreground display only after the
 * set-up has ended.
 */
#include "game/friends/game_start.hpp"

#include "game/core/build_settings.hpp"
#include "game/friends/push_service.hpp"

namespace game {

void GameStart::Start() {
  sdk::push::PushSdk& push = PushService::Current();
  push.Init(BuildSettings::Current().pushStartAppId, {}, [](const sdk::push::Notification&) {});
  push.EndInit();
  push.SetForegroundDisplay(sdk::push::ForegroundDisplay::Notification);
}

}  // namespace game
