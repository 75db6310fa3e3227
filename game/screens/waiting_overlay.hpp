#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

// Puts an end to a waiting overlay: once it has been shown for `timeout` seconds of real time
// without its status changing, the waiting box gives way to a box that says why (no connection,
// or a server that does not answer) and offers the way back that the scene wires to its buttons.
class WaitingOverlay : public engine::Component {
 public:
  static constexpr float kDefaultTimeout = 15;
  static constexpr const char* kNoConnection = "No connection to the server.";
  static constexpr const char* kNoAnswer = "The server did not answer.";

  float timeout = kDefaultTimeout;
  engine::Ref<engine::GameObject> waitingBox;   // spinner and status while waiting
  engine::Ref<engine::GameObject> timedOutBox;  // message and buttons after the time-out
  engine::Ref<engine::Text> message;            // in the time-out box
  engine::Ref<engine::Text> status;             // optional: a new status starts the wait anew

  bool timedOut() const { return timedOut_; }

  void OnEnable() override;
  void Update() override;

 private:
  void Restart();

  float elapsed_ = 0;
  bool timedOut_ = false;
  std::string statusSeen_;
};

}  // namespace game
