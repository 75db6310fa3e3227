#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "game/bot/bot_friends.hpp"

namespace engine {
class World;
}

namespace game {

class BotRace;  // owned by the bot while a race scene runs

// An automated player for tests and load: it plays through the screens as a new player would,
// by clicking their controls through the same hit testing as a pointer, so a covered or disabled
// control stops it just as it would stop a person. One step per scene; a scene without a step is
// left alone. Later screens add their steps with AddStep.
class BotPlayer : public engine::Component {
 public:
  // Seconds of real time between two looks at the screen (a person does not click every frame).
  static constexpr float kThinkSeconds = 0.5f;
  // Seconds of real time a scene is left to settle before its picture is taken.
  static constexpr float kSettleSeconds = 1.0f;

  struct Settings {
    uint8_t mode = 2;            // the race mode it asks for: 0 hurdles, 1 time trial, 2 flat race
    bool exitAfterRace = false;  // quit once the purse is settled, after the one result line
    int buyHorse = -1;           // the catalogue horse it buys and rides before it races (1-8), -1 none
    bool training = false;       // ride a training ride offline rather than race online
    std::string shotsDir;        // pictures of each settled scene and of the race's moments
    BotFriends::Settings friends;
    // Writes a picture of the screen to a path (the window's capture, or the off-screen one).
    std::function<void(const std::string& path)> capture;
  };

  using Step = std::function<void(BotPlayer&)>;

  // Puts a bot on a persistent object of `world` with the steps of the screens built so far.
  static BotPlayer* Attach(engine::World& world, Settings settings);
  static BotPlayer* Attach(engine::World& world);

  // `everyFrame`: the step runs every frame (a gauge must be watched), not once a think.
  void AddStep(const std::string& sceneName, Step step, bool everyFrame = false);
  BotPlayer();
  ~BotPlayer() override;
  void Update() override;

  // Clicks a control by object name; logs what the bot did, or why it could not.
  bool Click(const std::string& name, const char* why);
  // Saves a picture named after the moment in the pictures folder (once per moment and scene
  // load); whether it took one now.
  bool Shot(const std::string& moment);

  const Settings& settings() const { return settings_; }
  BotFriends& friends() { return friends_; }
  // Ends the run after this frame with `code` as the program's exit status.
  void Exit(int code);
  // 0 unless the bot ended the run as a failure.
  int exitCode() const { return exitCode_; }
  // The race being played; made when the race scene starts, dropped when it ends.
  BotRace* race() const { return race_.get(); }

  // The sign-in screen: a new player plays as a guest; a message on the form sends it back to
  // the choice panel to try again as a guest. Training: the connection alert's Play offline.
  static void SignIn(BotPlayer& bot);
  // The main menu: the mode's button, and back out of a search that gave up to try again.
  static void Menu(BotPlayer& bot);
  // The race scene: the gauge, the jumps and the result board.
  static void Race(BotPlayer& bot);

  // The object name of the main menu's button for a race mode.
  static const char* ModeButton(uint8_t mode);

 private:
  struct Entry {
    Step step;
    bool everyFrame = false;
  };
  Settings settings_;
  BotFriends friends_{{}};
  double nextFriendThink_ = 0;
  std::map<std::string, Entry> steps_;
  std::map<std::string, bool> shotsTaken_;
  double nextThink_ = 0;
  uint64_t sceneLoads_ = 0;
  double sceneSince_ = 0;
  std::unique_ptr<BotRace> race_;
  int exitCode_ = 0;
};

}  // namespace game
