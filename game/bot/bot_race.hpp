#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class BotPlayer;

// What the bot does in one race, as a player would: it stops the gauge's needle near the centre
// most of the time, presses jump when a hurdle is close ahead of its horse, and once the result
// board stands with its own row it reads its place, then quits (--exit-after-race, after one line
// on standard output) or leaves the race.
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
  static constexpr int kFullField = 5;             // riders on a full board
  static constexpr double kFieldWaitSeconds = 45;  // game time after the finish for the rest to come in
  static constexpr float kJumpDistance = 7;
  // Seconds of game time after the controls first show at which the mid-race picture is taken.
  static constexpr double kMidRaceSeconds = 20;
  // Seconds of game time after its own finish before the purse counts as settled: the result
  // request goes 4 s after the finish and the prize is paid on the list that answers it.
  static constexpr double kSettleAfterFinish = 6;
  // Seconds of real time the board must stand unchanged before it is read.
  static constexpr double kBoardSteadySeconds = 1;

  struct Board {
    int rank = 0;   // the bot's own place (1-based)
    int field = 0;  // the rows shown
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
  void Gauge(BotPlayer& bot);
  void Jump(BotPlayer& bot);
  void Results(BotPlayer& bot);

  std::mt19937 random_;
  std::optional<float> band_;  // drawn anew for each swing of the needle
  std::set<const engine::GameObject*> jumped_;
  double controlsAt_ = -1;  // game time the controls first showed
  double finishedAt_ = -1;  // game time the controls went away again (the horse finished)
  std::optional<Board> board_;
  double boardSince_ = 0;
  bool done_ = false;
  bool reported_ = false;
};

}  // namespace game
