#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/race/race_horses.hpp"
#include "game/rooms/player.hpp"

namespace engine {
class Slider;
class Button;
class Text;
}  // namespace engine

namespace game {

// Puts the horses on the track and runs the player's controls during a race: creates the own,
// the other players' and the computer riders' horses on their start slots, sets up a training run,
// starts everybody, swings the gauge's needle, passes on hits and jumps, cycles the camera views,
// ranks the field once a second and runs the time-trial clock. Sits on the main camera.
class MyPlayerController : public engine::Component, public RaceHorses {
 public:
  static constexpr int Slots = 5;
  static constexpr float TrialSeconds = 140;
  static constexpr float TrainingStartDelay = 4;
  static constexpr float NeedleTurn = 89;

  engine::Ref<engine::GameObject> uiCont_script;  // the race HUD, which starts the countdown
  std::array<engine::Ref<engine::GameObject>, Slots> horses;
  std::array<engine::Ref<engine::GameObject>, Slots> OtherPlayerHorses;
  std::array<engine::Ref<engine::GameObject>, Slots> AiHorses;
  std::vector<engine::Ref<engine::GameObject>> otherHorse;
  engine::Ref<engine::GameObject> wps;
  engine::Ref<engine::GameObject> starts;
  engine::Ref<engine::GameObject> meraHorse;
  engine::Ref<engine::GameObject> sui;
  float angle_z = 0;
  bool suiDir = false;
  bool hiti = false;
  engine::Ref<engine::Button> hitBtn;
  engine::Ref<engine::GameObject> Player;  // the player's horse (its transform is what is used)
  engine::Ref<engine::GameObject> Hurdles;
  engine::Ref<engine::GameObject> TimeShow;
  engine::Ref<engine::Text> TimeShowText;
  float Trali_timer = TrialSeconds;
  bool isTimer = false;
  bool isTimeLess = false;
  engine::Ref<engine::GameObject> FinishObj;
  engine::Ref<engine::Text> RankText;
  engine::Ref<engine::Slider> MapPosi;  // the HUD's mini-map, which the player's own horse moves
  float timer_ = 0;
  bool isRank = false;  // the player's run is over; the live position is no longer shown
  std::vector<engine::Ref<engine::GameObject>> players_;
  int32_t CamVal = 0;
  engine::Ref<engine::GameObject> sound_Script;  // the object tagged "sound", when there is one
  float changePointerSpeed = 300;
  std::mt19937 rng{std::random_device{}()};

  // The template slot of a horse type: 1 for types 5 to 9, else 0.
  static int TemplateSlot(int32_t type);
  // The needle's sweep speed for a draw of 0 to 7.
  static float PointerSpeedFor(int r);
  // The clock's text for `seconds` left: "MM : SS".
  static std::string ClockText(float seconds);

  void InstantiateMyHorse(const game::Player& pl) override;
  void InstantiateOtherHorse(const game::Player& pl) override;
  void InstantiateAiHorese(int32_t posi, const std::string& Ainame, int32_t type) override;
  void shuruKaro() override;
  void hit();
  void jump() override;
  // The player's run is over: the live position stops and its label goes away.
  void EndOfRun() override;
  std::vector<engine::Ref<engine::GameObject>>& HorseList() override { return players_; }
  void ChangeCam();
  void OnHitNow();
  void OffHitNow();
  void StopHorsesTimer(float time);
  // One ranking of `players_`, as the live positions do once a second.
  void Rank();

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  const engine::MessageTable& Messages() const override;

 private:
  void TrainingSetup();
  // The player's own horse moves the mini-map's marker.
  void GiveMap(engine::GameObject& horse);
  engine::GameObject* CreateHorse(const std::array<engine::Ref<engine::GameObject>, Slots>& from, int32_t type,
                                  int32_t slot);
  engine::GameObject* Lane(int32_t slot) const;
  void SwingNeedle(float dt);
  void RunClock(float dt);
  void SetHitButtons(bool on);

  engine::Subscription onHit_;
  engine::Subscription offHit_;
};

}  // namespace game
