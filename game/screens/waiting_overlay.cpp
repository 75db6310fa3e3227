#include "game/screens/waiting_overlay.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_control.hpp"
#include "game/core/server_client.hpp"

namespace game {

void WaitingOverlay::OnEnable() { Restart(); }

void WaitingOverlay::Restart() {
  elapsed_ = 0;
  timedOut_ = false;
  statusSeen_ = status ? status->text : std::string();
  if (waitingBox) waitingBox->SetActive(true);
  if (timedOutBox) timedOutBox->SetActive(false);
}

void WaitingOverlay::Update() {
  // A new step of the work (a retry, the next request) gets its own time.
  if (status && status->text != statusSeen_) Restart();
  if (timedOut_) return;
  // Real time: a paused game must not keep the player waiting longer.
  elapsed_ += engine::Time::unscaledDeltaTime();
  if (elapsed_ < timeout) return;
  timedOut_ = true;
  ServerClient* client = GameControl::Client();
  const char* why = client && client->Connected() ? kNoAnswer : kNoConnection;
  engine::LogWarning(std::string("gave up waiting") + (status ? " at \"" + status->text + "\"" : std::string()) + ": " +
                     why);
  if (message) message->text = why;
  if (waitingBox) waitingBox->SetActive(false);
  if (timedOutBox) timedOutBox->SetActive(true);
}

}  // namespace game
