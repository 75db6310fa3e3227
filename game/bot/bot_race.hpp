#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class BotPlayer;

// What the bot does in one race, as a player would: it stops the gauge's needle near the centre
// most of the time, presses jump when a hurdle is close ahead of its horse, and once the race
// controller has decided its pay-out it reads its place off the result board, then quits
// (--exit-after-race, after one line on standard output) or leaves the race.
//
// It finds the race scene's controls by their object names below.
class BotRace {
 public:
  static constexpr const char* kNeedle = "sui";
  static constexpr const char* kHitButton = "HitButton";
  static constexpr const char* kJumpButton = "jumpBtn";
  static constexpr const char* kControls = "ControlObj";
  static constexpr const char* kCountdown = "StartTimerObj";
  static constexpr const char* kResultBoard = "ResultObj";
  static constexpr const char* kLeaveButton = "GoMenu";
  static constexpr const char* kHurdle = "dandag";
  static constexpr const char* kOwnHorseTag = "myPlayer";
  static constexpr const char* kHelp = "HelpScreen";
  static constexpr const char* kHelpClose = "OffHelp";
  static constexpr const char* kTrainingOver = "GameOver";  // a training ride's end
  static constexpr const char* kTrainingMenu = "GoMainMenu";
  static constexpr const char* kAdOverlay = "AdOverlay";  // the local ad stand-in's overlay
  static constexpr const char* kAdClose = "AdCloseButton";

  // Degrees either side of the centre in which it stops the needle when it aims, and how often it
  // aims (otherwise it stops the needle wherever it is, as a hurried player does).
  static constexpr float kCentreBand = 12;
  static constexpr float kAimShare = 0.85f;
  // Metres ahead of its horse at which a hurdle makes it jump.
  static constexpr float kJumpDistance = 7;
  // Seconds of game time after the controls first show at which the mid-race picture is taken.
  static constexpr double kMidRaceSeconds = 20;
  // Seconds of game time after its own finish within which the race controller must have decided
  // the pay-out (the result request goes 4 s after the finish and its answer decides it); past it
  // the bot gives up with an error.
  static constexpr double kSettleLimitSeconds = 30;

  struct Board {
    int rank = 0;   // the bot's own place (1-based)
    int field = 0;  // the rows shown, or the riders that started when more
    bool operator==(const Board&) const = default;
  };

  explicit BotRace(uint32_t seed = std::random_device{}());

  // Runs every frame of the race scene.
  void Frame(BotPlayer& bot);

  // The board's rows (children 1 to 5 of the board) that are shown, and the place written in the
  // row that carries the own-row marker (its child 4; the place is its child 2). Nothing while no
  // row is the bot's own or its place does not read as a number.
  static std::optional<Board> ReadBoard(const engine::GameObject* board);
  static std::string ResultLine(const Board& board, int64_t purse);
  // The needle angle at which it stops the needle, for the band drawn for this swing.
  static bool StopsAt(float angle, float band) { return angle >= -band && angle <= band; }

  bool finished() const { return finishedAt_ >= 0; }

 private:
  void LogField();
  void Gauge(BotPlayer& bot);
  void Jump(BotPlayer& bot);
  // The track's hurdles, looked for again only when objects come or go.
  const std::vector<const engine::GameObject*>& Hurdles();
  void Results(BotPlayer& bot);
  void Report(BotPlayer& bot, const Board& board);
  void GiveUp(BotPlayer& bot, const char* why);

  std::mt19937 random_;
  std::optional<float> band_;  // drawn anew for each swing of the needle
  std::set<const engine::GameObject*> jumped_;
  std::vector<const engine::GameObject*> hurdles_;
  uint64_t hurdlesCreated_ = UINT64_MAX;  // the world's objects made and alive when they were found
  size_t hurdlesAlive_ = 0;
  double controlsAt_ = -1;  // game time the controls first showed
  double finishedAt_ = -1;  // game time the controls went away again (the horse finished)
  int field_ = 0;           // the most horses on the track while it raced
  bool done_ = false;
  bool reported_ = false;
};

}  // namespace game
