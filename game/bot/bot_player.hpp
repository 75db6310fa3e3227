#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class World;
}

namespace game {

// An automated player for tests and load: it plays through the screens as a new player would,
// by clicking their controls through the same hit testing as a pointer, so a covered or disabled
// control stops it just as it would stop a person. One step per scene; a scene without a step is
// left alone. Later screens add their steps with AddStep.
class BotPlayer : public engine::Component {
 public:
  // Seconds of real time between two looks at the screen (a person does not click every frame).
  static constexpr float kThinkSeconds = 0.5f;

  using Step = std::function<void(BotPlayer&)>;

  // Puts a bot on a persistent object of `world` with the steps of the screens built so far.
  static BotPlayer* Attach(engine::World& world);

  void AddStep(const std::string& sceneName, Step step) { steps_[sceneName] = std::move(step); }
  void Update() override;

  // Clicks a control by object name; logs what the bot did, or why it could not.
  bool Click(const std::string& name, const char* why);
  // The sign-in screen: a new player plays as a guest; a message on the form sends it back to
  // the choice panel to try again as a guest.
  static void SignIn(BotPlayer& bot);

 private:
  std::map<std::string, Step> steps_;
  double nextThink_ = 0;
};

}  // namespace game
